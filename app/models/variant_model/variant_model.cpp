/*
 * Ties each JSON key of a variant to its struct member, with id and name as the two required
 * entries, and hands the table to VELTO_RECORD_FIELDS for the record.
 */
#include "models/variant_model/variant_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

const auto kVariantFields = std::make_tuple(
    required("id", &VariantModel::id), optional("baseVariantId", &VariantModel::baseVariantId),
    required("name", &VariantModel::name), optional("productDietTypeId", &VariantModel::productDietTypeId),
    optional("productId", &VariantModel::productId), optional("pricings", &VariantModel::pricings),
    optional("version", &VariantModel::version));
}  // namespace

VELTO_RECORD_FIELDS(VariantModel, kVariantFields)

}  // namespace velto
