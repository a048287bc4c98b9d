#pragma once

#include "models/order_payment_model/order_payment_model.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <variant>

namespace velto {

// Load the payments of an order.
struct FetchPayments {
  qint64 orderId = 0;
  bool operator==(const FetchPayments&) const = default;
};

// Add the entered payments to an order, one after another in list order.
struct AddPayments {
  qint64 orderId = 0;
  QList<OrderPaymentModel> payments;
  bool operator==(const AddPayments&) const = default;
};

struct DeletePayment {
  qint64 paymentId = 0;
  qint64 orderId = 0;
  bool operator==(const DeletePayment&) const = default;
};

// Refund part or all of a payment. `amount` is in rupees and keeps its paisa.
struct RefundPayment {
  qint64 paymentId = 0;
  qint64 orderId = 0;
  double amount = 0;
  QString reason;
  bool operator==(const RefundPayment&) const = default;
};

using OrderPaymentEvent = std::variant<FetchPayments, AddPayments, DeletePayment, RefundPayment>;

// "OrderPaymentEvent.fetchPayments(orderId: 7)" and the like.
QString toString(const OrderPaymentEvent& event);
size_t qHash(const OrderPaymentEvent& event, size_t seed = 0);

}  // namespace velto
