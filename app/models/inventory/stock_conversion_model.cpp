/*
 * Maps a packaging and the units it refers to to JSON. StockConversionModel holds two StockUnitRef
 * values, one for the content and one for the package, so both go through the same unit table.
 */
#include "models/inventory/stock_conversion_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// baseMultiplier has no fallback value: a reader that converts to base units must handle its
// absence.
const auto kStockUnitRefFields = std::make_tuple(
    json::truncRequired("id", &StockUnitRef::id), json::optional("name", &StockUnitRef::name),
    json::optional("abbreviation", &StockUnitRef::abbreviation), json::defaulted("isBase", &StockUnitRef::isBase),
    json::optional("baseMultiplier", &StockUnitRef::baseMultiplier),
    json::optional("measurementType", &StockUnitRef::measurementType));

// unitId and unit are read from separate keys, as are packagingUnitId and packagingUnit, so either
// of a pair may be there without the other.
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

VELTO_RECORD_FIELDS(StockUnitRef, kStockUnitRefFields)

VELTO_RECORD_FIELDS(StockConversionModel, kStockConversionModelFields)

}  // namespace velto
