#pragma once

#include "enums/measurement_unit_system.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// A measurement unit: `baseMultiplier` base units of its type make one of it.
struct MeasurementUnitModel {
  qint64 id = 0;
  std::optional<qint64> measurementTypeId;
  std::optional<QString> name;
  std::optional<QString> plural;
  std::optional<QString> abbreviation;
  bool isBase = false;
  MeasurementUnitSystem system = MeasurementUnitSystem::standard;
  std::optional<double> baseMultiplier;

  bool operator==(const MeasurementUnitModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static MeasurementUnitModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "MeasurementUnitModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const MeasurementUnitModel& value, size_t seed = 0);

}  // namespace velto
