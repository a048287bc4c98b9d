/*
 * Ties the JSON keys of a price line to the members of PricingModel. The record macro at the end
 * takes this table, in which `id` is the one required key.
 */
#include "models/pricing_model/pricing_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

const auto kPricingFields =
    std::make_tuple(required("id", &PricingModel::id), optional("name", &PricingModel::name),
                    optional("currency", &PricingModel::currency), optional("price", &PricingModel::price),
                    optional("basePricingId", &PricingModel::basePricingId),
                    optional("variantId", &PricingModel::variantId), optional("version", &PricingModel::version));
}  // namespace

VELTO_RECORD_FIELDS(PricingModel, kPricingFields)

}  // namespace velto
