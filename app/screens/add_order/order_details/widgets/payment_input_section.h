#pragma once

#include "core/utils/await_guard.h"
#include "models/order_payment_model/order_payment_model.h"
#include "models/order_payment_record_model/order_payment_record_model.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class QBoxLayout;

namespace velto {

// The payment panel of one order: amounts, recorded payments (refund, delete), three entry rows
// (cash, card, online transfer) and the settlement note. It records nothing itself: after every
// change it reports the entered payments, the note and the amount still due.
class PaymentInputSection : public QWidget {
  Q_OBJECT
 public:
  using ChangeReport = std::function<void(const QList<OrderPaymentModel>&, const std::optional<QString>&, double)>;
  // Under an amount field whose row takes the entries above what is due.
  static inline const QString kAmountExceeded = QStringLiteral("Amount exceeded");
  using DeleteAction = std::function<QCoro::Task<bool>(qint64 paymentId)>;
  using RefundAction = std::function<QCoro::Task<bool>(qint64 paymentId, double amount, QString reason)>;

  struct Inputs {
    qint64 totalItems = 0;
    double totalAmount = 0;
    std::optional<double> discount;
    QList<OrderPaymentRecordModel> existingPayments;
    bool isReadOnly = false;
    std::optional<QString> paymentStatus;
    std::optional<QString> settlementNote;
    // Entered earlier and not yet recorded: put back into their rows.
    QList<OrderPaymentModel> pendingPayments;
  };

  PaymentInputSection(Inputs inputs, ChangeReport onChanged, DeleteAction onDelete, RefundAction onRefund,
                      QWidget* parent = nullptr);

  // A rebuild with new inputs: a grown payment list empties the rows (a payment was recorded).
  void update(Inputs inputs);

  QLineEdit* amountField(int row) const { return m_amounts[row]; }
  QLineEdit* noteField(int row) const { return m_notes[row]; }
  QPlainTextEdit* settlementField() const { return m_settlement; }
  double remaining() const { return m_remaining; }
  // The entered amounts add up to more than is due: nothing of them may be recorded. Up to date when
  // the change report runs.
  bool overEntered() const { return m_overEntered; }

  static QString methodLabel(OrderPaymentMethod method);
  // A typed refund amount in rupees with at most two decimals, from 0.01 up to `refundable`;
  // none when it is not one.
  static std::optional<double> refundAmount(const QString& text, double refundable);
  // The shown payment status: "refunded" stays, else worked out from what is paid.
  static QString displayStatus(const std::optional<QString>& status, double alreadyPaid, double total);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildSummary();
  void restoreSummaryFocus(const QString& name);
  void recalculate();
  QCoro::Task<> confirmDelete(OrderPaymentRecordModel payment);
  QCoro::Task<> confirmRefund(OrderPaymentRecordModel payment);

  Inputs m_inputs;
  ChangeReport m_onChanged;
  DeleteAction m_onDelete;
  RefundAction m_onRefund;
  QBoxLayout* m_columns = nullptr;
  QWidget* m_summary = nullptr;
  QVBoxLayout* m_summaryLayout = nullptr;
  QWidget* m_entries = nullptr;
  QWidget* m_rows = nullptr;
  QLineEdit* m_amounts[3] = {};
  QLineEdit* m_notes[3] = {};
  QWidget* m_autoFill[3] = {};
  QLabel* m_amountErrors[3] = {};
  QPlainTextEdit* m_settlement = nullptr;
  QLabel* m_remainingLabel = nullptr;
  double m_alreadyPaid = 0;
  double m_remaining = 0;
  bool m_overEntered = false;
  bool m_filling = false;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  SubmissionGate* m_gate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

// The order completion dialog: the payment panel and "Save & Pay"/"Save". Gives the entered payments
// and the settlement note typed there, or nothing when the user backs out.
struct ConfirmOrderDialogResult {
  QList<OrderPaymentModel> payments;
  std::optional<QString> settlementNote;
};

class ConfirmOrderDialog {
 public:
  struct Inputs {
    QList<OrderPaymentRecordModel> existingPayments;
    qint64 totalItems = 0;
    double discount = 0;
    double remainingAmount = 0;
    double subtotal = 0;
    std::optional<QString> settlementNote;
    // Entered in an earlier attempt and not yet recorded: shown in their rows again, and part of the
    // result unless the cashier changes them.
    QList<OrderPaymentModel> pendingPayments;
  };
  static QCoro::Task<std::optional<ConfirmOrderDialogResult>> show(QWidget* context, Inputs inputs,
                                                                   PaymentInputSection::DeleteAction onDelete,
                                                                   PaymentInputSection::RefundAction onRefund);
};

}  // namespace velto
