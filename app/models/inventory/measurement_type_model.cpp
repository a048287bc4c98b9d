#include "models/inventory/measurement_type_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

const auto kMeasurementTypeModelFields = std::make_tuple(json::truncRequired("id", &MeasurementTypeModel::id),
                                                         json::optional("name", &MeasurementTypeModel::name),
                                                         json::optional("createdAt", &MeasurementTypeModel::createdAt),
                                                         json::optional("updatedAt", &MeasurementTypeModel::updatedAt));

}  // namespace

MeasurementTypeModel MeasurementTypeModel::fromJson(const QJsonObject& json) {
  return json::readRecord<MeasurementTypeModel>("MeasurementTypeModel", json, kMeasurementTypeModelFields);
}
QJsonObject MeasurementTypeModel::toJson() const { return json::writeRecord(*this, kMeasurementTypeModelFields); }
QString MeasurementTypeModel::toString() const {
  return json::recordText("MeasurementTypeModel", *this, kMeasurementTypeModelFields);
}
size_t qHash(const MeasurementTypeModel& value, size_t seed) {
  return json::hashOf("MeasurementTypeModel", value.toJson(), seed);
}

}  // namespace velto
