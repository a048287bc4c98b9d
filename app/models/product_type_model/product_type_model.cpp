/*
 * Lists the JSON keys of a product type next to the members they fill and hands that table to the
 * record macro. `id` is required; the rest, the nested diet type list included, may be absent.
 */
#include "models/product_type_model/product_type_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;
const auto kProductTypeFields = std::make_tuple(
    required("id", &ProductTypeModel::id), optional("name", &ProductTypeModel::name),
    optional("branchTypeId", &ProductTypeModel::branchTypeId), optional("styleId", &ProductTypeModel::styleId),
    optional("className", &ProductTypeModel::className), optional("createdAt", &ProductTypeModel::createdAt),
    optional("updatedAt", &ProductTypeModel::updatedAt), optional("dietTypes", &ProductTypeModel::dietTypes));
}  // namespace

VELTO_RECORD_FIELDS(ProductTypeModel, kProductTypeFields)

}  // namespace velto
