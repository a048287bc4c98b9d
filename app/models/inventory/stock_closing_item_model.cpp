#include "models/inventory/stock_closing_item_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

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

StockClosingItemModel StockClosingItemModel::fromJson(const QJsonObject& json) {
  return json::readRecord<StockClosingItemModel>("StockClosingItemModel", json, kStockClosingItemModelFields);
}
QJsonObject StockClosingItemModel::toJson() const { return json::writeRecord(*this, kStockClosingItemModelFields); }
QString StockClosingItemModel::toString() const {
  return json::recordText("StockClosingItemModel", *this, kStockClosingItemModelFields);
}
size_t qHash(const StockClosingItemModel& value, size_t seed) {
  return json::hashOf("StockClosingItemModel", value.toJson(), seed);
}

}  // namespace velto
