/*
 * Binds the two JSON keys of PropertyTypeModel, both required, to its members for the record macro
 * that follows.
 */
#include "models/property_type_model/property_type_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::required;
const auto kPropertyTypeFields =
    std::make_tuple(required("id", &PropertyTypeModel::id), required("name", &PropertyTypeModel::name));
}  // namespace

VELTO_RECORD_FIELDS(PropertyTypeModel, kPropertyTypeFields)

}  // namespace velto
