#include "models/department_type_model/department_type_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::required;
const auto kDepartmentTypeFields =
    std::make_tuple(required("id", &DepartmentTypeModel::id), required("name", &DepartmentTypeModel::name),
                    required("shortName", &DepartmentTypeModel::shortName));
}  // namespace

DepartmentTypeModel DepartmentTypeModel::fromJson(const QJsonObject& json) {
  return json::readRecord<DepartmentTypeModel>("DepartmentTypeModel", json, kDepartmentTypeFields);
}
QJsonObject DepartmentTypeModel::toJson() const { return json::writeRecord(*this, kDepartmentTypeFields); }
QString DepartmentTypeModel::toString() const {
  return json::recordText("DepartmentTypeModel", *this, kDepartmentTypeFields);
}
size_t qHash(const DepartmentTypeModel& value, size_t seed) {
  return json::hashOf("DepartmentTypeModel", value.toJson(), seed);
}

}  // namespace velto
