#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// A measurement type (mass, volume, quantity). The type named "quantity" (compared lower-cased) holds
// the package units.
struct MeasurementTypeModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  VELTO_RECORD(MeasurementTypeModel);
};

}  // namespace velto
