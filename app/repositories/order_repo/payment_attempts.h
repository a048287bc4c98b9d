#pragma once

#include "models/order_payment_record_model/order_payment_record_model.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>

#include <optional>

namespace velto {

// What this terminal last saw of each order's payments on the server, and the payments it sent that
// got no answer. A payment carries nothing the server knows it again by, so a payment sent again
// after a lost answer is first looked for among the order's payments that were not there before the
// lost attempt: one of the same amount, method, status and note is the one that attempt made.
class PaymentAttempts {
 public:
  // Whether the order's payments on the server have been seen since this terminal started.
  bool knows(qint64 orderId) const;
  // The order's whole list as the server gave it.
  void learn(qint64 orderId, const QList<OrderPaymentRecordModel>& payments);
  // `input` (as sent in AddPayment) got no answer: the server may hold it all the same.
  void unanswered(qint64 orderId, const QJsonObject& input);
  bool isUnanswered(qint64 orderId, const QJsonObject& input) const;
  // With the order's payments read from the server after an unanswered attempt of `input`: the
  // payment that attempt made, or none when it made none. The attempt is settled either way.
  std::optional<OrderPaymentRecordModel> settle(qint64 orderId, const QJsonObject& input,
                                                const QList<OrderPaymentRecordModel>& payments);

  // Whether a stored payment is the one `input` asked for.
  static bool sameInput(const OrderPaymentRecordModel& payment, const QJsonObject& input);

 private:
  struct Attempt {
    QJsonObject input;
    QSet<qint64> before;  // the payments known when it was sent
  };
  struct OrderPayments {
    bool read = false;
    QSet<qint64> known;
    QList<Attempt> unanswered;
    QSet<qint64> claimed;  // payments found as made by lost attempts
  };
  QHash<qint64, OrderPayments> m_orders;
};

}  // namespace velto
