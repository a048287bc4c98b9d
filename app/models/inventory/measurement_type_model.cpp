/*
 * Ties a measurement type to its JSON keys, reading the id through the truncating reader.
 */
#include "models/inventory/measurement_type_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// A missing or null id fails the read. The name is optional, so code that picks a type by name
// must first check that there is one.
const auto kMeasurementTypeModelFields = std::make_tuple(json::truncRequired("id", &MeasurementTypeModel::id),
                                                         json::optional("name", &MeasurementTypeModel::name),
                                                         json::optional("createdAt", &MeasurementTypeModel::createdAt),
                                                         json::optional("updatedAt", &MeasurementTypeModel::updatedAt));

}  // namespace

VELTO_RECORD_FIELDS(MeasurementTypeModel, kMeasurementTypeModelFields)

}  // namespace velto
