/*
 * Ties a closing count to its JSON keys, with the counted lines nested as a list of
 * StockClosingItemModel.
 */
#include "models/inventory/stock_closing_batch_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// Only id is required. For closedById, null gives nullopt and 3.5 gives 3, but text fails the
// read. Code that walks items must check the optional first.
const auto kStockClosingBatchModelFields =
    std::make_tuple(json::truncRequired("id", &StockClosingBatchModel::id),
                    json::optional("closingDatetime", &StockClosingBatchModel::closingDatetime),
                    json::truncOptional("closedById", &StockClosingBatchModel::closedById),
                    json::optional("note", &StockClosingBatchModel::note),
                    json::optional("createdAt", &StockClosingBatchModel::createdAt),
                    json::optional("updatedAt", &StockClosingBatchModel::updatedAt),
                    json::optional("items", &StockClosingBatchModel::items));

}  // namespace

VELTO_RECORD_FIELDS(StockClosingBatchModel, kStockClosingBatchModelFields)

}  // namespace velto
