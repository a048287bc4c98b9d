#include "models/inventory/stock_ledger_item_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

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

StockLedgerItemModel StockLedgerItemModel::fromJson(const QJsonObject& json) {
  return json::readRecord<StockLedgerItemModel>("StockLedgerItemModel", json, kStockLedgerItemModelFields);
}
QJsonObject StockLedgerItemModel::toJson() const { return json::writeRecord(*this, kStockLedgerItemModelFields); }
QString StockLedgerItemModel::toString() const {
  return json::recordText("StockLedgerItemModel", *this, kStockLedgerItemModelFields);
}
size_t qHash(const StockLedgerItemModel& value, size_t seed) {
  return json::hashOf("StockLedgerItemModel", value.toJson(), seed);
}

}  // namespace velto
