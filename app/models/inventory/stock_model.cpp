/*
 * Maps the JSON keys of a stock item to the members of StockModel; reading and writing share this
 * one table, so a member without an entry here does not travel in either direction.
 */
#include "models/inventory/stock_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// Defaulted keys fill plain members that hold a value even when the key is missing; optional keys
// fill std::optional members, so absence stays visible.
const auto kStockModelFields = std::make_tuple(
    json::truncRequired("id", &StockModel::id), json::defaulted("stockType", &StockModel::stockType),
    json::optional("name", &StockModel::name), json::truncOptional("productId", &StockModel::productId),
    json::truncOptional("branchId", &StockModel::branchId), json::defaulted("balanceTotal", &StockModel::balanceTotal),
    json::optional("balanceUnit", &StockModel::balanceUnit),
    json::optional("measurementUnit", &StockModel::measurementUnit),
    json::optional("createdAt", &StockModel::createdAt), json::optional("updatedAt", &StockModel::updatedAt),
    json::optional("conversions", &StockModel::conversions), json::defaulted("purchaseData", &StockModel::purchaseData),
    json::defaulted("balanceData", &StockModel::balanceData));

}  // namespace

VELTO_RECORD_FIELDS(StockModel, kStockModelFields)

}  // namespace velto
