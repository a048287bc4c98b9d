/*
 * Maps the JSON keys of one recorded stock usage to its struct, one table serving both reading and
 * writing.
 */
#include "models/inventory/stock_usage_item_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// Only id must be present. An absent value stays distinct from a recorded 0, so test it before
// doing arithmetic.
const auto kStockUsageItemModelFields = std::make_tuple(
    json::truncRequired("id", &StockUsageItemModel::id), json::truncOptional("stockId", &StockUsageItemModel::stockId),
    json::truncOptional("measurementUnitId", &StockUsageItemModel::measurementUnitId),
    json::optional("value", &StockUsageItemModel::value),
    json::optional("closingDate", &StockUsageItemModel::closingDate),
    json::optional("createdAt", &StockUsageItemModel::createdAt),
    json::optional("updatedAt", &StockUsageItemModel::updatedAt));

}  // namespace

VELTO_RECORD_FIELDS(StockUsageItemModel, kStockUsageItemModelFields)

}  // namespace velto
