#include "models/diet_type_model/diet_type_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;
const auto kDietTypeFields =
    std::make_tuple(required("id", &DietTypeModel::id), optional("name", &DietTypeModel::name),
                    optional("createdAt", &DietTypeModel::createdAt), optional("updatedAt", &DietTypeModel::updatedAt));
}  // namespace

DietTypeModel DietTypeModel::fromJson(const QJsonObject& json) {
  return json::readRecord<DietTypeModel>("DietTypeModel", json, kDietTypeFields);
}
QJsonObject DietTypeModel::toJson() const { return json::writeRecord(*this, kDietTypeFields); }
QString DietTypeModel::toString() const { return json::recordText("DietTypeModel", *this, kDietTypeFields); }
size_t qHash(const DietTypeModel& value, size_t seed) { return json::hashOf("DietTypeModel", value.toJson(), seed); }

}  // namespace velto
