/*
 * Ties a purchase batch to its JSON keys, with the received lines nested as a list of
 * StockInItemModel.
 */
#include "models/inventory/stock_in_batch_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// Only id is required, so a batch may lack its date, bill number or supplier. enteredById takes
// the truncating rule, whose reader refuses a number outside the 64-bit range.
const auto kStockInBatchModelFields = std::make_tuple(
    json::truncRequired("id", &StockInBatchModel::id),
    json::optional("purchasedDate", &StockInBatchModel::purchasedDate),
    json::optional("purchaseOrderNumber", &StockInBatchModel::purchaseOrderNumber),
    json::optional("billNumber", &StockInBatchModel::billNumber),
    json::optional("supplierName", &StockInBatchModel::supplierName),
    json::truncOptional("enteredById", &StockInBatchModel::enteredById),
    json::optional("photo", &StockInBatchModel::photo), json::optional("createdAt", &StockInBatchModel::createdAt),
    json::optional("updatedAt", &StockInBatchModel::updatedAt), json::optional("items", &StockInBatchModel::items));

}  // namespace

VELTO_RECORD_FIELDS(StockInBatchModel, kStockInBatchModelFields)

}  // namespace velto
