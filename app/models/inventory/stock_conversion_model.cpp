#include "models/inventory/stock_conversion_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

const auto kStockUnitRefFields = std::make_tuple(
    json::truncRequired("id", &StockUnitRef::id), json::optional("name", &StockUnitRef::name),
    json::optional("abbreviation", &StockUnitRef::abbreviation), json::defaulted("isBase", &StockUnitRef::isBase),
    json::optional("baseMultiplier", &StockUnitRef::baseMultiplier),
    json::optional("measurementType", &StockUnitRef::measurementType));

const auto kStockConversionModelFields = std::make_tuple(
    json::truncRequired("id", &StockConversionModel::id),
    json::truncOptional("stockId", &StockConversionModel::stockId),
    json::truncOptional("unitId", &StockConversionModel::unitId),
    json::truncOptional("packagingUnitId", &StockConversionModel::packagingUnitId),
    json::optional("value", &StockConversionModel::value),
    json::optional("brandName", &StockConversionModel::brandName),
    json::optional("barCode", &StockConversionModel::barCode), json::optional("unit", &StockConversionModel::unit),
    json::optional("packagingUnit", &StockConversionModel::packagingUnit),
    json::optional("createdAt", &StockConversionModel::createdAt),
    json::optional("updatedAt", &StockConversionModel::updatedAt));

}  // namespace

StockUnitRef StockUnitRef::fromJson(const QJsonObject& json) {
  return json::readRecord<StockUnitRef>("StockUnitRef", json, kStockUnitRefFields);
}
QJsonObject StockUnitRef::toJson() const { return json::writeRecord(*this, kStockUnitRefFields); }
QString StockUnitRef::toString() const { return json::recordText("StockUnitRef", *this, kStockUnitRefFields); }
size_t qHash(const StockUnitRef& value, size_t seed) { return json::hashOf("StockUnitRef", value.toJson(), seed); }

StockConversionModel StockConversionModel::fromJson(const QJsonObject& json) {
  return json::readRecord<StockConversionModel>("StockConversionModel", json, kStockConversionModelFields);
}
QJsonObject StockConversionModel::toJson() const { return json::writeRecord(*this, kStockConversionModelFields); }
QString StockConversionModel::toString() const {
  return json::recordText("StockConversionModel", *this, kStockConversionModelFields);
}
size_t qHash(const StockConversionModel& value, size_t seed) {
  return json::hashOf("StockConversionModel", value.toJson(), seed);
}

}  // namespace velto
