#pragma once

#include "core/json/record.h"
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

  VELTO_RECORD(MeasurementUnitModel);
};

}  // namespace velto
