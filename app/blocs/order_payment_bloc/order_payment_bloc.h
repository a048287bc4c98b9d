#pragma once

#include "blocs/order_payment_bloc/order_payment_event.h"
#include "blocs/order_payment_bloc/order_payment_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>
#include <QSet>
#include <QVariantMap>

namespace velto {

class OrderRepo;

// The payments of the order open in an order-details screen, and the payment changes made there:
// add the entered payments, delete one, refund part or all of one. After each change the payments
// are fetched again.
//
// A payment change is never sent twice while it is under way: the same AddPayments for the same
// order, or a second deletion or refund of the same payment, arriving before the first has
// answered is ignored.
class OrderPaymentBloc : public Bloc<OrderPaymentEvent, OrderPaymentState> {
  Q_OBJECT
 public:
  static inline const QString kAdded = QStringLiteral("Payments updated successfully");
  static inline const QString kDeleted = QStringLiteral("Payment deleted successfully");
  static inline const QString kRefunded = QStringLiteral("Payment refunded successfully");
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch payments");
  static inline const QString kAddFailed = QStringLiteral("Failed to add payments");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete payment");
  static inline const QString kRefundFailed = QStringLiteral("Failed to refund payment");

  explicit OrderPaymentBloc(OrderRepo& repo, QObject* parent = nullptr);

  // The input map of one entered payment: "amount" in rupees with its paisa, "method" the wire value
  // of its label ("online transfer" → "online_transfer", "card" → "card", anything else "cash"),
  // "status" "completed" and, when it has a visible character, "note".
  static QVariantMap paymentInput(const OrderPaymentModel& payment);

 private:
  QCoro::Task<> onFetch(FetchPayments event);
  QCoro::Task<> onAdd(AddPayments event);
  QCoro::Task<> onDelete(DeletePayment event);
  QCoro::Task<> onRefund(RefundPayment event);
  enum class PaymentChange { Delete, Refund };
  // One deletion or refund of a payment (`refund` is the refund's input): sent once while it is
  // under way; a failure brings back the list held before.
  QCoro::Task<> changePayment(PaymentChange kind, qint64 paymentId, qint64 orderId, QVariantMap refund);

  OrderRepo& m_repo;
  QList<AddPayments> m_adding;
  QSet<qint64> m_changingPayments;  // payment ids with a deletion or refund under way
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
