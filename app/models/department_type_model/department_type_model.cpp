/*
 * Ties the members of a department to their JSON keys, all of them required, so an object without
 * shortName is refused just like one without id.
 */
#include "models/department_type_model/department_type_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::required;
const auto kDepartmentTypeFields =
    std::make_tuple(required("id", &DepartmentTypeModel::id), required("name", &DepartmentTypeModel::name),
                    required("shortName", &DepartmentTypeModel::shortName));
}  // namespace

VELTO_RECORD_FIELDS(DepartmentTypeModel, kDepartmentTypeFields)

}  // namespace velto
