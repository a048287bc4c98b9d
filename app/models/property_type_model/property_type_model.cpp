#include "models/property_type_model/property_type_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::required;
const auto kPropertyTypeFields =
    std::make_tuple(required("id", &PropertyTypeModel::id), required("name", &PropertyTypeModel::name));
}  // namespace

PropertyTypeModel PropertyTypeModel::fromJson(const QJsonObject& json) {
  return json::readRecord<PropertyTypeModel>("PropertyTypeModel", json, kPropertyTypeFields);
}
QJsonObject PropertyTypeModel::toJson() const { return json::writeRecord(*this, kPropertyTypeFields); }
QString PropertyTypeModel::toString() const {
  return json::recordText("PropertyTypeModel", *this, kPropertyTypeFields);
}
size_t qHash(const PropertyTypeModel& value, size_t seed) {
  return json::hashOf("PropertyTypeModel", value.toJson(), seed);
}

}  // namespace velto
