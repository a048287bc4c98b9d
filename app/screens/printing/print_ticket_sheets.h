#pragma once

#include "core/services/order_slip_printer_service.h"
#include "core/utils/await_guard.h"
#include "models/bill_model/bill_model.h"
#include "models/department_type_model/department_type_model.h"
#include "models/order_detail_model/order_detail_model.h"
#include "models/order_payment_record_model/order_payment_record_model.h"
#include "screens/printing/printing_context.h"
#include "widgets/ticket_printing.h"

#include <qcoro/qcorotask.h>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velto {

struct AppContext;
class ListPage;
class PrimaryButton;

// One choice of the ticket sheet: a tile, the title, the subtitle and a chevron; a click, Enter or
// Space runs it.
class PrintTicketCard : public QFrame {
  Q_OBJECT
 public:
  PrintTicketCard(const QString& glyph, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  const QString& title() const { return m_title; }

 Q_SIGNALS:
  void activated();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString m_title;
};

// What the ticket sheet was asked to choose.
struct PrintTicketChoice {
  enum class Kind { orderSlip, customerBill, department };
  Kind kind = Kind::orderSlip;
  std::optional<DepartmentTypeModel> department;
};

// "Select Ticket to Print": the order slip, the customer bill (with a bill while POS mode is on)
// and one ticket per department of the branch present among the order's products.
class PrintTicketSelectionSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Select Ticket to Print");

  PrintTicketSelectionSheet(const OrderDetailModel& order, const QList<DepartmentTypeModel>& departments,
                            bool offerCustomerBill, QWidget* parent = nullptr);

  QList<PrintTicketCard*> cards() const;

  // The departments of the branch's list, in its order, that some product group of the order has.
  static QList<DepartmentTypeModel> applicableDepartments(const QList<DepartmentTypeModel>& departments,
                                                          const OrderDetailModel& order);
  // The names of the order's booked tables joined with ", "; none without booking or property list.
  static std::optional<QString> tableNames(const OrderDetailModel& order);

  // Opens the sheet for an order of the order-details screens. `payments` are those the screen's
  // payments state holder holds. A choice closes the sheet and opens its preview (or the customer
  // bill preview); nothing is reported back.
  static QCoro::Task<> show(QWidget* context, AppContext& app, std::optional<QString> description,
                            OrderDetailModel order, double totalAmount, std::optional<BillModel> bill = std::nullopt,
                            QList<OrderPaymentRecordModel> payments = {});
};

// The ticket sheet the order-details screens open through the providers.
class PrintTicketSheets : public TicketPrinting {
  Q_OBJECT
 public:
  using TicketPrinting::TicketPrinting;

  QCoro::Task<> showTicketSheet(QWidget* from, AppContext& app, std::optional<QString> description,
                                OrderDetailModel order, double totalAmount, std::optional<BillModel> bill,
                                QList<OrderPaymentRecordModel> payments) override;
};

// The preview of an order slip or a department ticket with "Print", "Cancel" and "Manage Printers".
class PrintPreviewSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kSent = QStringLiteral("Print job sent successfully!");
  static inline const QString kSentNotConfirmed =
      QStringLiteral("Print job sent, not confirmed: this printer does not report whether it printed");

  PrintPreviewSheet(OrderSlipDocument document, PrintingContext printing, QWidget* snackbarHost,
                    QWidget* parent = nullptr);

  // Chooses the printer (the printer choice dialog when not set).
  void setPrinterChooser(std::function<QCoro::Task<std::optional<PrinterModel>>(QWidget*)> chooser) {
    m_choosePrinter = std::move(chooser);
  }

  const OrderSlipDocument& document() const { return m_document; }
  bool isLoading() const { return m_isLoading; }
  bool isPrinting() const { return m_isPrinting; }
  PrimaryButton* printButton() const { return m_print; }
  QPushButton* cancelButton() const { return m_cancel; }
  QPushButton* manageButton() const { return m_manage; }
  QStringList shownLines() const;

  QCoro::Task<> printDocument();

 private:
  QCoro::Task<> loadBranch();
  void rebuild();

  OrderSlipDocument m_document;
  PrintingContext m_printing;
  QPointer<QWidget> m_snackbarHost;
  std::function<QCoro::Task<std::optional<PrinterModel>>(QWidget*)> m_choosePrinter;
  bool m_isLoading = true;
  bool m_isPrinting = false;
  std::optional<BranchModel> m_branch;
  ListPage* m_receiptPage;
  QWidget* m_receipt;
  QVBoxLayout* m_receiptLayout;
  PrimaryButton* m_print;
  QPushButton* m_cancel;
  QPushButton* m_manage;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
