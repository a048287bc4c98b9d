#pragma once

#include "models/inventory/measurement_unit_model.h"
#include "models/inventory/stock_conversion_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// Packages on hand of one packaging (rows without a packaging count under id 0).
struct BalanceRawItemModel {
  double quantity = 0;
  std::optional<QString> unit;
  std::optional<StockConversionModel> conversion;

  bool operator==(const BalanceRawItemModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static BalanceRawItemModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "BalanceRawItemModel(" and every field in declaration order.
  QString toString() const;
};

// What one packaging holds, in base units.
struct BalanceConversionItemModel {
  double value = 0;
  std::optional<QString> unit;
  double baseValue = 0;
  std::optional<QString> baseUnit;
  StockConversionModel conversion;

  bool operator==(const BalanceConversionItemModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static BalanceConversionItemModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "BalanceConversionItemModel(" and every field in declaration order.
  QString toString() const;
};

// An amount held outside packages, in `unit` and in base units.
struct BalanceLooseItemModel {
  double quantity = 0;
  std::optional<QString> unit;
  std::optional<MeasurementUnitModel> measurementUnit;
  double value = 0;
  double baseValue = 0;
  std::optional<QString> baseUnit;

  bool operator==(const BalanceLooseItemModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static BalanceLooseItemModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "BalanceLooseItemModel(" and every field in declaration order.
  QString toString() const;
};

// A stock item's balance broken down by packaging.
struct BalanceGroupModel {
  QList<BalanceRawItemModel> raw;
  QList<BalanceConversionItemModel> conversion;
  QList<BalanceLooseItemModel> loose;

  bool operator==(const BalanceGroupModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static BalanceGroupModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "BalanceGroupModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const BalanceRawItemModel& value, size_t seed = 0);
size_t qHash(const BalanceConversionItemModel& value, size_t seed = 0);
size_t qHash(const BalanceLooseItemModel& value, size_t seed = 0);
size_t qHash(const BalanceGroupModel& value, size_t seed = 0);

}  // namespace velto
