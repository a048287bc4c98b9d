/*
 * Maps one line of a purchase batch to JSON, using truncating rules for the ids and the cost and
 * plain rules for the rest.
 */
#include "models/inventory/stock_in_item_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// Cost and value treat fractions differently: 2.5 stays 2.5 in value but becomes 2 in cost. An
// absent cost is nullopt, not 0, and a line without a stockType keeps the struct's value,
// packaged.
const auto kStockInItemModelFields = std::make_tuple(
    json::truncRequired("id", &StockInItemModel::id),
    json::truncOptional("stockInBatchId", &StockInItemModel::stockInBatchId),
    json::truncOptional("stockId", &StockInItemModel::stockId), json::optional("stock", &StockInItemModel::stock),
    json::truncOptional("stockConversionId", &StockInItemModel::stockConversionId),
    json::defaulted("stockType", &StockInItemModel::stockType),
    json::truncOptional("measurementUnitId", &StockInItemModel::measurementUnitId),
    json::optional("value", &StockInItemModel::value), json::optional("baseValue", &StockInItemModel::baseValue),
    json::optional("baseUnit", &StockInItemModel::baseUnit),
    json::optional("balanceBefore", &StockInItemModel::balanceBefore),
    json::optional("balanceAfter", &StockInItemModel::balanceAfter),
    json::truncOptional("cost", &StockInItemModel::cost), json::optional("note", &StockInItemModel::note),
    json::optional("createdAt", &StockInItemModel::createdAt),
    json::optional("updatedAt", &StockInItemModel::updatedAt));

}  // namespace

VELTO_RECORD_FIELDS(StockInItemModel, kStockInItemModelFields)

}  // namespace velto
