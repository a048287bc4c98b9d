/*
 * Maps one ledger movement to JSON, with the packaging nested as an optional record.
 */
#include "models/inventory/stock_ledger_item_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// A movement must carry its id, type, value, balanceAfter and createdAt, or the read fails.
// balanceBefore and consumption are defaulted instead, so an entry without them is still accepted.
const auto kStockLedgerItemModelFields = std::make_tuple(
    json::truncRequired("id", &StockLedgerItemModel::id), json::required("type", &StockLedgerItemModel::type),
    json::required("value", &StockLedgerItemModel::value),
    json::optional("unitAbbreviation", &StockLedgerItemModel::unitAbbreviation),
    json::truncOptional("cost", &StockLedgerItemModel::cost),
    json::optional("reference", &StockLedgerItemModel::reference),
    json::truncOptional("batchId", &StockLedgerItemModel::batchId),
    json::required("balanceAfter", &StockLedgerItemModel::balanceAfter),
    json::defaulted("balanceBefore", &StockLedgerItemModel::balanceBefore),
    json::defaulted("consumption", &StockLedgerItemModel::consumption),
    json::optional("conversion", &StockLedgerItemModel::conversion),
    json::required("createdAt", &StockLedgerItemModel::createdAt));

}  // namespace

VELTO_RECORD_FIELDS(StockLedgerItemModel, kStockLedgerItemModelFields)

}  // namespace velto
