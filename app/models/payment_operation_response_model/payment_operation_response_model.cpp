#include "models/payment_operation_response_model/payment_operation_response_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::defaulted;
using json::optional;
using json::required;
using R = PaymentOperationResponseModel;

const auto kFields =
    std::make_tuple(optional("payment", &R::payment), required("orderId", &R::orderId),
                    required("paymentStatus", &R::paymentStatus), required("totalPaid", &R::totalPaid),
                    required("remainingBalance", &R::remainingBalance), defaulted("payments", &R::payments));
}  // namespace

PaymentOperationResponseModel PaymentOperationResponseModel::fromJson(const QJsonObject& json) {
  return json::readRecord<PaymentOperationResponseModel>("PaymentOperationResponseModel", json, kFields);
}
QJsonObject PaymentOperationResponseModel::toJson() const { return json::writeRecord(*this, kFields); }
QString PaymentOperationResponseModel::toString() const {
  return json::recordText("PaymentOperationResponseModel", *this, kFields);
}
size_t qHash(const PaymentOperationResponseModel& value, size_t seed) {
  return json::hashOf("PaymentOperationResponseModel", value.toJson(), seed);
}

}  // namespace velto
