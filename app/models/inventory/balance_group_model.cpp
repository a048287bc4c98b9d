/*
 * Describes how a stock item's balance, split into packages, packagings and loose amounts, maps to
 * JSON. Each row type has its own field table, and the group's table points at lists of those
 * rows. Most types are bound by macro, while BalanceConversionItemModel spells out its functions
 * and passes the same table to all of them.
 */
#include "models/inventory/balance_group_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

// A row without a packaging is still accepted, since conversion is optional here.
const auto kBalanceRawItemModelFields = std::make_tuple(json::defaulted("quantity", &BalanceRawItemModel::quantity),
                                                        json::optional("unit", &BalanceRawItemModel::unit),
                                                        json::optional("conversion", &BalanceRawItemModel::conversion));

// Unlike in the raw rows, conversion is required: the member is a plain StockConversionModel, so
// its users have no absence to check for.
const auto kBalanceConversionItemModelFields =
    std::make_tuple(json::defaulted("value", &BalanceConversionItemModel::value),
                    json::optional("unit", &BalanceConversionItemModel::unit),
                    json::defaulted("baseValue", &BalanceConversionItemModel::baseValue),
                    json::optional("baseUnit", &BalanceConversionItemModel::baseUnit),
                    json::required("conversion", &BalanceConversionItemModel::conversion));

// The three numbers are plain doubles that start at 0, so a 0 read here does not tell an absent
// key from a zero that was sent.
const auto kBalanceLooseItemModelFields = std::make_tuple(
    json::defaulted("quantity", &BalanceLooseItemModel::quantity), json::optional("unit", &BalanceLooseItemModel::unit),
    json::optional("measurementUnit", &BalanceLooseItemModel::measurementUnit),
    json::defaulted("value", &BalanceLooseItemModel::value),
    json::defaulted("baseValue", &BalanceLooseItemModel::baseValue),
    json::optional("baseUnit", &BalanceLooseItemModel::baseUnit));

// Defaulted lists stay empty when their key is absent, so callers can loop over all three without
// a check.
const auto kBalanceGroupModelFields = std::make_tuple(json::defaulted("raw", &BalanceGroupModel::raw),
                                                      json::defaulted("conversion", &BalanceGroupModel::conversion),
                                                      json::defaulted("loose", &BalanceGroupModel::loose));

}  // namespace

VELTO_RECORD_FIELDS(BalanceRawItemModel, kBalanceRawItemModelFields)

BalanceConversionItemModel BalanceConversionItemModel::fromJson(const QJsonObject& json) {
  // The type name goes along with the table because the field readers use it to say where a type
  // error happened.
  return json::readRecord<BalanceConversionItemModel>("BalanceConversionItemModel", json,
                                                      kBalanceConversionItemModelFields);
}
// Writing uses the table that reading uses, which keeps the key names equal in both directions.
QJsonObject BalanceConversionItemModel::toJson() const {
  return json::writeRecord(*this, kBalanceConversionItemModelFields);
}
QString BalanceConversionItemModel::toString() const {
  return json::recordText("BalanceConversionItemModel", *this, kBalanceConversionItemModelFields);
}

VELTO_RECORD_FIELDS(BalanceLooseItemModel, kBalanceLooseItemModelFields)

VELTO_RECORD_FIELDS(BalanceGroupModel, kBalanceGroupModelFields)

}  // namespace velto
