#include "models/order_payment_model/order_payment_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
const auto kOrderPaymentFields = std::make_tuple(json::required("method", &OrderPaymentModel::method),
                                                 json::required("amount", &OrderPaymentModel::amount),
                                                 json::required("note", &OrderPaymentModel::note));
}  // namespace

QJsonObject OrderPaymentModel::toJson() const { return json::writeRecord(*this, kOrderPaymentFields); }
QString OrderPaymentModel::toString() const {
  return json::recordText("OrderPaymentModel", *this, kOrderPaymentFields);
}
size_t qHash(const OrderPaymentModel& value, size_t seed) {
  return json::hashOf("OrderPaymentModel", value.toJson(), seed);
}

}  // namespace velto
