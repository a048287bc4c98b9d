#include "models/property_model/property_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;
const auto kPropertyFields =
    std::make_tuple(required("id", &PropertyModel::id), required("name", &PropertyModel::name),
                    required("branchPropertyTypeId", &PropertyModel::branchPropertyTypeId),
                    required("capacity", &PropertyModel::capacity), optional("createdAt", &PropertyModel::createdAt),
                    optional("updatedAt", &PropertyModel::updatedAt), optional("status", &PropertyModel::status));
}  // namespace

PropertyModel PropertyModel::fromJson(const QJsonObject& json) {
  return json::readRecord<PropertyModel>("PropertyModel", json, kPropertyFields);
}
QJsonObject PropertyModel::toJson() const { return json::writeRecord(*this, kPropertyFields); }
QString PropertyModel::toString() const { return json::recordText("PropertyModel", *this, kPropertyFields); }
size_t qHash(const PropertyModel& value, size_t seed) { return json::hashOf("PropertyModel", value.toJson(), seed); }

}  // namespace velto
