#pragma once

#include "models/inventory/measurement_type_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// A unit as a packaging references it (a package unit reference carries no multiplier).
struct StockUnitRef {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> abbreviation;
  bool isBase = false;
  std::optional<double> baseMultiplier;
  std::optional<MeasurementTypeModel> measurementType;

  bool operator==(const StockUnitRef&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static StockUnitRef fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "StockUnitRef(" and every field in declaration order.
  QString toString() const;
};

// A packaging of a stock item: one package, counted in `packagingUnit`, holds `value` of `unit`.
struct StockConversionModel {
  qint64 id = 0;
  std::optional<qint64> stockId;
  std::optional<qint64> unitId;
  std::optional<qint64> packagingUnitId;
  std::optional<double> value;
  std::optional<QString> brandName;
  std::optional<QString> barCode;
  std::optional<StockUnitRef> unit;
  std::optional<StockUnitRef> packagingUnit;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  bool operator==(const StockConversionModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static StockConversionModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "StockConversionModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const StockUnitRef& value, size_t seed = 0);
size_t qHash(const StockConversionModel& value, size_t seed = 0);

}  // namespace velto
