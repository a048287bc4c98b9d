/*
 * Binds the JSON keys of a dining table to the PropertyModel members. The required keys fill plain
 * members, while the two timestamps and the status fill std::optional ones and may be missing.
 */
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

VELTO_RECORD_FIELDS(PropertyModel, kPropertyFields)

}  // namespace velto
