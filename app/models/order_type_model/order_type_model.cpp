#include "models/order_type_model/order_type_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

const auto kOrderTypeFields = std::make_tuple(
    required("id", &OrderTypeModel::id), required("name", &OrderTypeModel::name),
    optional("branchTypeId", &OrderTypeModel::branchTypeId), optional("createdAt", &OrderTypeModel::createdAt),
    optional("updatedAt", &OrderTypeModel::updatedAt));
}  // namespace

OrderTypeModel OrderTypeModel::fromJson(const QJsonObject& json) {
  return json::readRecord<OrderTypeModel>("OrderTypeModel", json, kOrderTypeFields);
}
QJsonObject OrderTypeModel::toJson() const { return json::writeRecord(*this, kOrderTypeFields); }
QString OrderTypeModel::toString() const { return json::recordText("OrderTypeModel", *this, kOrderTypeFields); }
size_t qHash(const OrderTypeModel& value, size_t seed) { return json::hashOf("OrderTypeModel", value.toJson(), seed); }

}  // namespace velto
