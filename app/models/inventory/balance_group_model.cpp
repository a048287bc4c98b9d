#include "models/inventory/balance_group_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

const auto kBalanceRawItemModelFields = std::make_tuple(json::defaulted("quantity", &BalanceRawItemModel::quantity),
                                                        json::optional("unit", &BalanceRawItemModel::unit),
                                                        json::optional("conversion", &BalanceRawItemModel::conversion));

const auto kBalanceConversionItemModelFields =
    std::make_tuple(json::defaulted("value", &BalanceConversionItemModel::value),
                    json::optional("unit", &BalanceConversionItemModel::unit),
                    json::defaulted("baseValue", &BalanceConversionItemModel::baseValue),
                    json::optional("baseUnit", &BalanceConversionItemModel::baseUnit),
                    json::required("conversion", &BalanceConversionItemModel::conversion));

const auto kBalanceLooseItemModelFields = std::make_tuple(
    json::defaulted("quantity", &BalanceLooseItemModel::quantity), json::optional("unit", &BalanceLooseItemModel::unit),
    json::optional("measurementUnit", &BalanceLooseItemModel::measurementUnit),
    json::defaulted("value", &BalanceLooseItemModel::value),
    json::defaulted("baseValue", &BalanceLooseItemModel::baseValue),
    json::optional("baseUnit", &BalanceLooseItemModel::baseUnit));

const auto kBalanceGroupModelFields = std::make_tuple(json::defaulted("raw", &BalanceGroupModel::raw),
                                                      json::defaulted("conversion", &BalanceGroupModel::conversion),
                                                      json::defaulted("loose", &BalanceGroupModel::loose));

}  // namespace

BalanceRawItemModel BalanceRawItemModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BalanceRawItemModel>("BalanceRawItemModel", json, kBalanceRawItemModelFields);
}
QJsonObject BalanceRawItemModel::toJson() const { return json::writeRecord(*this, kBalanceRawItemModelFields); }
QString BalanceRawItemModel::toString() const {
  return json::recordText("BalanceRawItemModel", *this, kBalanceRawItemModelFields);
}
size_t qHash(const BalanceRawItemModel& value, size_t seed) {
  return json::hashOf("BalanceRawItemModel", value.toJson(), seed);
}

BalanceConversionItemModel BalanceConversionItemModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BalanceConversionItemModel>("BalanceConversionItemModel", json,
                                                      kBalanceConversionItemModelFields);
}
QJsonObject BalanceConversionItemModel::toJson() const {
  return json::writeRecord(*this, kBalanceConversionItemModelFields);
}
QString BalanceConversionItemModel::toString() const {
  return json::recordText("BalanceConversionItemModel", *this, kBalanceConversionItemModelFields);
}
size_t qHash(const BalanceConversionItemModel& value, size_t seed) {
  return json::hashOf("BalanceConversionItemModel", value.toJson(), seed);
}

BalanceLooseItemModel BalanceLooseItemModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BalanceLooseItemModel>("BalanceLooseItemModel", json, kBalanceLooseItemModelFields);
}
QJsonObject BalanceLooseItemModel::toJson() const { return json::writeRecord(*this, kBalanceLooseItemModelFields); }
QString BalanceLooseItemModel::toString() const {
  return json::recordText("BalanceLooseItemModel", *this, kBalanceLooseItemModelFields);
}
size_t qHash(const BalanceLooseItemModel& value, size_t seed) {
  return json::hashOf("BalanceLooseItemModel", value.toJson(), seed);
}

BalanceGroupModel BalanceGroupModel::fromJson(const QJsonObject& json) {
  return json::readRecord<BalanceGroupModel>("BalanceGroupModel", json, kBalanceGroupModelFields);
}
QJsonObject BalanceGroupModel::toJson() const { return json::writeRecord(*this, kBalanceGroupModelFields); }
QString BalanceGroupModel::toString() const {
  return json::recordText("BalanceGroupModel", *this, kBalanceGroupModelFields);
}
size_t qHash(const BalanceGroupModel& value, size_t seed) {
  return json::hashOf("BalanceGroupModel", value.toJson(), seed);
}

}  // namespace velto
