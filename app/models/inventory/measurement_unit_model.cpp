#include "models/inventory/measurement_unit_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

const auto kMeasurementUnitModelFields = std::make_tuple(
    json::truncRequired("id", &MeasurementUnitModel::id),
    json::truncOptional("measurementTypeId", &MeasurementUnitModel::measurementTypeId),
    json::optional("name", &MeasurementUnitModel::name), json::optional("plural", &MeasurementUnitModel::plural),
    json::optional("abbreviation", &MeasurementUnitModel::abbreviation),
    json::defaulted("isBase", &MeasurementUnitModel::isBase), json::defaulted("system", &MeasurementUnitModel::system),
    json::optional("baseMultiplier", &MeasurementUnitModel::baseMultiplier));

}  // namespace

MeasurementUnitModel MeasurementUnitModel::fromJson(const QJsonObject& json) {
  return json::readRecord<MeasurementUnitModel>("MeasurementUnitModel", json, kMeasurementUnitModelFields);
}
QJsonObject MeasurementUnitModel::toJson() const { return json::writeRecord(*this, kMeasurementUnitModelFields); }
QString MeasurementUnitModel::toString() const {
  return json::recordText("MeasurementUnitModel", *this, kMeasurementUnitModelFields);
}
size_t qHash(const MeasurementUnitModel& value, size_t seed) {
  return json::hashOf("MeasurementUnitModel", value.toJson(), seed);
}

}  // namespace velto
