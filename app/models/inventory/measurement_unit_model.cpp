/*
 * Ties a measurement unit to its JSON keys, with truncating rules for the two ids.
 */
#include "models/inventory/measurement_unit_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// Without their keys, isBase and system keep the struct's values, false and standard.
// baseMultiplier is optional instead, so an unknown factor stays apart from a real one.
const auto kMeasurementUnitModelFields = std::make_tuple(
    json::truncRequired("id", &MeasurementUnitModel::id),
    json::truncOptional("measurementTypeId", &MeasurementUnitModel::measurementTypeId),
    json::optional("name", &MeasurementUnitModel::name), json::optional("plural", &MeasurementUnitModel::plural),
    json::optional("abbreviation", &MeasurementUnitModel::abbreviation),
    json::defaulted("isBase", &MeasurementUnitModel::isBase), json::defaulted("system", &MeasurementUnitModel::system),
    json::optional("baseMultiplier", &MeasurementUnitModel::baseMultiplier));

}  // namespace

VELTO_RECORD_FIELDS(MeasurementUnitModel, kMeasurementUnitModelFields)

}  // namespace velto
