/*
 * Reads, writes and prints the answer to a payment operation: the payment concerned, if there is
 * one, and the order's payment state after it. All three methods go through one table of fields,
 * so a key added there reaches each of them.
 */
#include "models/payment_operation_response_model/payment_operation_response_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::defaulted;
using json::optional;
using json::required;

// The order's id, payment status and two amounts must be present. An answer without `payment`
// leaves that member absent, and one without `payments` is accepted and gets the default.
const auto kPaymentOperationResponseFields =
    std::make_tuple(optional("payment", &PaymentOperationResponseModel::payment),
                    required("orderId", &PaymentOperationResponseModel::orderId),
                    required("paymentStatus", &PaymentOperationResponseModel::paymentStatus),
                    required("totalPaid", &PaymentOperationResponseModel::totalPaid),
                    required("remainingBalance", &PaymentOperationResponseModel::remainingBalance),
                    defaulted("payments", &PaymentOperationResponseModel::payments));
}  // namespace

PaymentOperationResponseModel PaymentOperationResponseModel::fromJson(const QJsonObject& json) {
  return json::readRecord<PaymentOperationResponseModel>("PaymentOperationResponseModel", json,
                                                         kPaymentOperationResponseFields);
}
QJsonObject PaymentOperationResponseModel::toJson() const {
  return json::writeRecord(*this, kPaymentOperationResponseFields);
}
QString PaymentOperationResponseModel::toString() const {
  return json::recordText("PaymentOperationResponseModel", *this, kPaymentOperationResponseFields);
}

}  // namespace velto
