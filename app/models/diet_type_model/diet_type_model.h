#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// A diet type (vegetarian, alcoholic …) that a variant can carry.
struct DietTypeModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  VELTO_RECORD(DietTypeModel);
};

}  // namespace velto
