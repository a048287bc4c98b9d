#include "models/pricing_model/pricing_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {
using json::optional;
using json::required;

const auto kPricingFields =
    std::make_tuple(required("id", &PricingModel::id), optional("name", &PricingModel::name),
                    optional("currency", &PricingModel::currency), optional("price", &PricingModel::price),
                    optional("basePricingId", &PricingModel::basePricingId),
                    optional("variantId", &PricingModel::variantId), optional("version", &PricingModel::version));
}  // namespace

PricingModel PricingModel::fromJson(const QJsonObject& json) {
  return json::readRecord<PricingModel>("PricingModel", json, kPricingFields);
}
QJsonObject PricingModel::toJson() const { return json::writeRecord(*this, kPricingFields); }
QString PricingModel::toString() const { return json::recordText("PricingModel", *this, kPricingFields); }
size_t qHash(const PricingModel& value, size_t seed) { return json::hashOf("PricingModel", value.toJson(), seed); }

}  // namespace velto
