/*
 * Maps one counted line of a closing to JSON. The ids go through the truncating reader, while
 * amounts and balances are doubles and keep their fractions. The stock item can come as an id, as
 * a nested record, as both or as neither, because each has its own optional key.
 */
#include "models/inventory/stock_closing_item_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// A line without a stockType keeps the struct's value, conversion. The amounts are optional and
// not defaulted, so a counted 0 stays distinct from an amount that was not sent.
const auto kStockClosingItemModelFields =
    std::make_tuple(json::truncRequired("id", &StockClosingItemModel::id),
                    json::truncOptional("stockClosingBatchId", &StockClosingItemModel::stockClosingBatchId),
                    json::truncOptional("stockId", &StockClosingItemModel::stockId),
                    json::optional("stock", &StockClosingItemModel::stock),
                    json::truncOptional("stockConversionId", &StockClosingItemModel::stockConversionId),
                    json::defaulted("stockType", &StockClosingItemModel::stockType),
                    json::truncOptional("measurementUnitId", &StockClosingItemModel::measurementUnitId),
                    json::optional("value", &StockClosingItemModel::value),
                    json::optional("baseValue", &StockClosingItemModel::baseValue),
                    json::optional("baseUnit", &StockClosingItemModel::baseUnit),
                    json::optional("balanceBefore", &StockClosingItemModel::balanceBefore),
                    json::optional("balanceAfter", &StockClosingItemModel::balanceAfter),
                    json::optional("consumption", &StockClosingItemModel::consumption),
                    json::optional("remark", &StockClosingItemModel::remark),
                    json::optional("createdAt", &StockClosingItemModel::createdAt),
                    json::optional("updatedAt", &StockClosingItemModel::updatedAt));

}  // namespace

VELTO_RECORD_FIELDS(StockClosingItemModel, kStockClosingItemModelFields)

}  // namespace velto
