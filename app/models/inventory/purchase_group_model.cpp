#include "models/inventory/purchase_group_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

const auto kRawItemModelFields =
    std::make_tuple(json::defaulted("quantity", &RawItemModel::quantity), json::optional("unit", &RawItemModel::unit),
                    json::truncDefaulted("cost", &RawItemModel::cost),
                    json::truncDefaulted("conversionId", &RawItemModel::conversionId));

const auto kConversionRuleModelFields = std::make_tuple(
    json::truncDefaulted("id", &ConversionRuleModel::id), json::defaulted("value", &ConversionRuleModel::value),
    json::optional("unit", &ConversionRuleModel::unit),
    json::optional("packagingUnit", &ConversionRuleModel::packagingUnit),
    json::defaulted("baseMultiplier", &ConversionRuleModel::baseMultiplier),
    json::optional("baseUnit", &ConversionRuleModel::baseUnit));

const auto kPurchaseGroupModelFields = std::make_tuple(json::defaulted("raw", &PurchaseGroupModel::raw),
                                                       json::defaulted("conversion", &PurchaseGroupModel::conversion));

}  // namespace

RawItemModel RawItemModel::fromJson(const QJsonObject& json) {
  return json::readRecord<RawItemModel>("RawItemModel", json, kRawItemModelFields);
}
QJsonObject RawItemModel::toJson() const { return json::writeRecord(*this, kRawItemModelFields); }
QString RawItemModel::toString() const { return json::recordText("RawItemModel", *this, kRawItemModelFields); }
size_t qHash(const RawItemModel& value, size_t seed) { return json::hashOf("RawItemModel", value.toJson(), seed); }

ConversionRuleModel ConversionRuleModel::fromJson(const QJsonObject& json) {
  return json::readRecord<ConversionRuleModel>("ConversionRuleModel", json, kConversionRuleModelFields);
}
QJsonObject ConversionRuleModel::toJson() const { return json::writeRecord(*this, kConversionRuleModelFields); }
QString ConversionRuleModel::toString() const {
  return json::recordText("ConversionRuleModel", *this, kConversionRuleModelFields);
}
size_t qHash(const ConversionRuleModel& value, size_t seed) {
  return json::hashOf("ConversionRuleModel", value.toJson(), seed);
}

PurchaseGroupModel PurchaseGroupModel::fromJson(const QJsonObject& json) {
  return json::readRecord<PurchaseGroupModel>("PurchaseGroupModel", json, kPurchaseGroupModelFields);
}
QJsonObject PurchaseGroupModel::toJson() const { return json::writeRecord(*this, kPurchaseGroupModelFields); }
QString PurchaseGroupModel::toString() const {
  return json::recordText("PurchaseGroupModel", *this, kPurchaseGroupModelFields);
}
size_t qHash(const PurchaseGroupModel& value, size_t seed) {
  return json::hashOf("PurchaseGroupModel", value.toJson(), seed);
}

}  // namespace velto
