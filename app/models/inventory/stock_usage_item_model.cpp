#include "models/inventory/stock_usage_item_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

const auto kStockUsageItemModelFields = std::make_tuple(
    json::truncRequired("id", &StockUsageItemModel::id), json::truncOptional("stockId", &StockUsageItemModel::stockId),
    json::truncOptional("measurementUnitId", &StockUsageItemModel::measurementUnitId),
    json::optional("value", &StockUsageItemModel::value),
    json::optional("closingDate", &StockUsageItemModel::closingDate),
    json::optional("createdAt", &StockUsageItemModel::createdAt),
    json::optional("updatedAt", &StockUsageItemModel::updatedAt));

}  // namespace

StockUsageItemModel StockUsageItemModel::fromJson(const QJsonObject& json) {
  return json::readRecord<StockUsageItemModel>("StockUsageItemModel", json, kStockUsageItemModelFields);
}
QJsonObject StockUsageItemModel::toJson() const { return json::writeRecord(*this, kStockUsageItemModelFields); }
QString StockUsageItemModel::toString() const {
  return json::recordText("StockUsageItemModel", *this, kStockUsageItemModelFields);
}
size_t qHash(const StockUsageItemModel& value, size_t seed) {
  return json::hashOf("StockUsageItemModel", value.toJson(), seed);
}

}  // namespace velto
