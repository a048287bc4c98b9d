#include "models/variant_model/variant_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

const auto kVariantFields = std::make_tuple(
    required("id", &VariantModel::id), optional("baseVariantId", &VariantModel::baseVariantId),
    required("name", &VariantModel::name), optional("productDietTypeId", &VariantModel::productDietTypeId),
    optional("productId", &VariantModel::productId), optional("pricings", &VariantModel::pricings),
    optional("version", &VariantModel::version));
}  // namespace

VariantModel VariantModel::fromJson(const QJsonObject& json) {
  return json::readRecord<VariantModel>("VariantModel", json, kVariantFields);
}
QJsonObject VariantModel::toJson() const { return json::writeRecord(*this, kVariantFields); }
QString VariantModel::toString() const { return json::recordText("VariantModel", *this, kVariantFields); }
size_t qHash(const VariantModel& value, size_t seed) { return json::hashOf("VariantModel", value.toJson(), seed); }

}  // namespace velto
