#pragma once

#include "core/utils/await_guard.h"
#include "models/bill_model/returnable_bill.h"
#include "screens/finance_screen/sales_return_form.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velto {

class FormGroup;
class PrimaryButton;
class ReactiveInputField;
class SalesReturnCreateBloc;
class SubmissionGate;
struct AppContext;

// "/create-sales-return": a credit note against an issued bill, given by its ID, with the returned
// items, a discount and remarks. Once the bill is read (when its ID is entered, at the latest on
// submitting) the form offers what the bill has left to return, refuses more, and shows the taxable
// amount, VAT and total the credit note will hold. One submission at a time: a confirmed form is
// sent once with the form's idempotency key, so a submission sent again after a lost answer makes
// no second credit note. Closes with true once made.
class CreateSalesReturnScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Create Sales Return");
  static inline const QString kSubmitLabel = QStringLiteral("Generate Credit Note");
  static inline const QString kSucceeded = QStringLiteral("Credit Note generated successfully!");
  static inline const QString kReasonMissing = QStringLiteral("Please provide a reason");
  static inline const QStringList kPaymentMethods{"Cash", "Card", "Mobile Banking", "Other"};
  static inline const QString kBillLoadFailed = QStringLiteral("Unable to read the bill. Please try again.");

  explicit CreateSalesReturnScreen(AppContext& context, QWidget* parent = nullptr);

  // One item row of the form.
  struct ItemRowWidgets {
    QPointer<QWidget> row;
    QPointer<FormGroup> group;
    QPointer<ReactiveInputField> name;
    QPointer<ReactiveInputField> quantity;
    QPointer<ReactiveInputField> rate;
    QPointer<QLabel> amount;
  };

  void addItem();
  void removeItem(int index);
  // "Generate Credit Note": checks the form and asks for the reason.
  void submit();

  ReactiveInputField* billField() const { return m_billNo; }
  ReactiveInputField* discountField() const { return m_discount; }
  ReactiveInputField* remarksField() const { return m_remarks; }
  QComboBox* paymentMethod() const { return m_payment; }
  const QList<ItemRowWidgets>& items() const { return m_items; }
  PrimaryButton* submitButton() const { return m_submit; }
  QLabel* totalLabel() const { return m_total; }
  QLabel* taxableLabel() const { return m_taxable; }
  QLabel* vatLabel() const { return m_vat; }
  const std::optional<ReturnableBill>& returnable() const { return m_returnable; }
  SubmissionGate* gate() const { return m_gate; }
  QLabel* countLabel() const { return m_count; }
  QLabel* itemsMessage() const { return m_itemsMessage; }
  QString idempotencyKey() const { return m_key; }
  sales_return_form::Values values() const;

 private:
  QCoro::Task<> confirmAndSend();
  // Reads what the bill has left to return; false when it is not an issued bill of the branch (the
  // bill field says so) or could not be read.
  QCoro::Task<bool> loadBill(qint64 billId);
  // The same when the bill ID was entered (its outcome shows on the form).
  QCoro::Task<> readBill(qint64 billId);
  std::optional<QString> rowBillFault(const FormGroup* group) const;
  void refreshTotals();
  void refreshItems();
  void onState();
  // Brings the first field that shows a message into view, with the keyboard in it.
  void focusFirstFault();

  AppContext& m_context;
  SalesReturnCreateBloc& m_bloc;
  FormGroup* m_form = nullptr;
  ReactiveInputField* m_billNo = nullptr;
  QComboBox* m_payment = nullptr;
  ReactiveInputField* m_remarks = nullptr;
  ReactiveInputField* m_discount = nullptr;
  bool m_remarksTyped = false;
  QScrollArea* m_scroll = nullptr;
  QVBoxLayout* m_itemList = nullptr;
  QWidget* m_itemHeader = nullptr;
  QWidget* m_noItems = nullptr;
  QPushButton* m_addButton = nullptr;
  QLabel* m_itemsMessage = nullptr;
  QList<ItemRowWidgets> m_items;
  QLabel* m_count = nullptr;
  QLabel* m_taxable = nullptr;
  QLabel* m_vatLabel = nullptr;
  QLabel* m_vat = nullptr;
  QLabel* m_total = nullptr;
  PrimaryButton* m_submit = nullptr;
  SubmissionGate* m_gate;
  std::optional<ReturnableBill> m_returnable;
  qint64 m_loadingBill = 0;  // the bill being read
  qint64 m_billMissing = 0;  // a bill ID the branch has no issued bill of
  // Made once for this form: every submission of it carries the same key.
  QString m_key;
  // Only states of a submission made from this screen are reacted to.
  bool m_submitted = false;
  AwaitScope m_awaits;
};

}  // namespace velto
