/*
 * Ties a diet type to its JSON keys; only id is required, so code that shows the name has to
 * handle an empty optional.
 */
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

VELTO_RECORD_FIELDS(DietTypeModel, kDietTypeFields)

}  // namespace velto
