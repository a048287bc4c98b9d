/*
 * Ties an order type to its JSON keys.
 */
#include "models/order_type_model/order_type_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

// An order may come without its type, but a type that is present must have an id and a name. The
// timestamps stay as text and are not parsed here.
const auto kOrderTypeFields = std::make_tuple(
    required("id", &OrderTypeModel::id), required("name", &OrderTypeModel::name),
    optional("branchTypeId", &OrderTypeModel::branchTypeId), optional("createdAt", &OrderTypeModel::createdAt),
    optional("updatedAt", &OrderTypeModel::updatedAt));
}  // namespace

VELTO_RECORD_FIELDS(OrderTypeModel, kOrderTypeFields)

}  // namespace velto
