#include "models/order_payment_record_model/order_payment_record_model.h"

#include "core/json/json_fields.h"
#include "models/order_model/date_time_field.h"

namespace velto {

namespace {
using json::defaulted;
using json::optional;
using json::required;
using R = OrderPaymentRecordModel;

const auto kFields = std::make_tuple(
    required("id", &R::id), required("orderId", &R::orderId), required("amount", &R::amount),
    required("method", &R::method), optional("sourceProvider", &R::sourceProvider),
    optional("transactionId", &R::transactionId), required("status", &R::status), optional("dueDate", &R::dueDate),
    optional("note", &R::note), required("createdAt", &R::createdAt), required("updatedAt", &R::updatedAt),
    optional("createdBy", &R::createdBy), defaulted("refundedAmount", &R::refundedAmount),
    optional("refundedAt", &R::refundedAt), optional("refundReason", &R::refundReason));
}  // namespace

OrderPaymentRecordModel OrderPaymentRecordModel::fromJson(const QJsonObject& json) {
  return json::readRecord<OrderPaymentRecordModel>("OrderPaymentRecordModel", json, kFields);
}
QJsonObject OrderPaymentRecordModel::toJson() const { return json::writeRecord(*this, kFields); }
QString OrderPaymentRecordModel::toString() const {
  return json::recordText("OrderPaymentRecordModel", *this, kFields);
}
size_t qHash(const OrderPaymentRecordModel& value, size_t seed) {
  return json::hashOf("OrderPaymentRecordModel", value.toJson(), seed);
}

}  // namespace velto
