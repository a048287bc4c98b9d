/*
 * Maps a stock item's purchase figures to JSON: a table for purchase rows, one for packaging
 * rules, and one for the group that holds a list of each.
 */
#include "models/inventory/purchase_group_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// The cost is cut, not rounded: 99.9 is stored as 99, and writing the row back gives 99. A row
// without a conversionId keeps 0.
const auto kRawItemModelFields =
    std::make_tuple(json::defaulted("quantity", &RawItemModel::quantity), json::optional("unit", &RawItemModel::unit),
                    json::truncDefaulted("cost", &RawItemModel::cost),
                    json::truncDefaulted("conversionId", &RawItemModel::conversionId));

// baseMultiplier starts at 1 in the struct, so a rule sent without it counts one unit as one base
// unit.
const auto kConversionRuleModelFields = std::make_tuple(
    json::truncDefaulted("id", &ConversionRuleModel::id), json::defaulted("value", &ConversionRuleModel::value),
    json::optional("unit", &ConversionRuleModel::unit),
    json::optional("packagingUnit", &ConversionRuleModel::packagingUnit),
    json::defaulted("baseMultiplier", &ConversionRuleModel::baseMultiplier),
    json::optional("baseUnit", &ConversionRuleModel::baseUnit));

// Both lists are defaulted, so an absent key leaves an empty list.
const auto kPurchaseGroupModelFields = std::make_tuple(json::defaulted("raw", &PurchaseGroupModel::raw),
                                                       json::defaulted("conversion", &PurchaseGroupModel::conversion));

}  // namespace

VELTO_RECORD_FIELDS(RawItemModel, kRawItemModelFields)

VELTO_RECORD_FIELDS(ConversionRuleModel, kConversionRuleModelFields)

VELTO_RECORD_FIELDS(PurchaseGroupModel, kPurchaseGroupModelFields)

}  // namespace velto
