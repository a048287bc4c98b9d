/*
 * Decides whether a payment whose reply was lost reached the server after all. Known ids are
 * replaced by learn, frozen beside the input by unanswered, and compared with a fresh list by
 * settle, which leaves the known ids as they were.
 */
#include "repositories/order_repo/payment_attempts.h"

#include <QtMath>

#include <algorithm>

namespace velto {

// An order not seen yet gives a default entry, whose read is false, and adds nothing to the hash.
bool PaymentAttempts::knows(qint64 orderId) const { return m_orders.value(orderId).read; }

void PaymentAttempts::learn(qint64 orderId, const QList<OrderPaymentRecordModel>& payments) {
  OrderPayments& order = m_orders[orderId];
  order.read = true;
  order.known.clear();
  for (const OrderPaymentRecordModel& payment : payments) {
    order.known.insert(payment.id);
  }
}

void PaymentAttempts::unanswered(qint64 orderId, const QJsonObject& input) {
  OrderPayments& order = m_orders[orderId];
  // The known ids are copied, so a later learn cannot change what this attempt is compared with.
  order.unanswered.append(Attempt{input, order.known});
}

bool PaymentAttempts::isUnanswered(qint64 orderId, const QJsonObject& input) const {
  const auto found = m_orders.constFind(orderId);
  if (found == m_orders.constEnd()) {
    return false;
  }
  for (const Attempt& attempt : found->unanswered) {
    if (attempt.input == input) {
      return true;
    }
  }
  return false;
}

std::optional<OrderPaymentRecordModel> PaymentAttempts::settle(qint64 orderId, const QJsonObject& input,
                                                               const QList<OrderPaymentRecordModel>& payments) {
  OrderPayments& order = m_orders[orderId];
  const auto attempt = std::find_if(order.unanswered.begin(), order.unanswered.end(),
                                    [&](const Attempt& a) { return a.input == input; });
  if (attempt == order.unanswered.end()) {
    return std::nullopt;
  }
  // Copied out first, since erasing the attempt invalidates the iterator.
  const QSet<qint64> before = attempt->before;
  order.unanswered.erase(attempt);
  for (const OrderPaymentRecordModel& payment : payments) {
    // Two equal lost attempts may have made payments 11 and 12: the first settle claims 11, so the
    // second passes over it and finds 12.
    if (!before.contains(payment.id) && !order.claimed.contains(payment.id) && sameInput(payment, input)) {
      order.claimed.insert(payment.id);
      return payment;
    }
  }
  return std::nullopt;
}

bool PaymentAttempts::sameInput(const OrderPaymentRecordModel& payment, const QJsonObject& input) {
  // Whole paisa compare exactly where doubles may not: 19.99 * 100 falls just under 1999 and
  // rounds to it.
  const auto paisa = [](double rupees) { return qRound64(rupees * 100); };
  const QString status = input.value(QStringLiteral("status")).toString(QStringLiteral("completed"));
  const QString note = input.value(QStringLiteral("note")).toString();
  return paisa(payment.amount) == paisa(input.value(QStringLiteral("amount")).toDouble()) &&
         wireValue(payment.method) == input.value(QStringLiteral("method")).toString() &&
         wireValue(payment.status) == status && payment.note.value_or(QString()) == note;
}

}  // namespace velto
