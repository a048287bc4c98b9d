#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One dining table of a restaurant branch.
struct PropertyModel {
  qint64 id = 0;
  QString name;
  qint64 branchPropertyTypeId = 0;
  qint64 capacity = 0;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QString> status;

  // id, name, branchPropertyTypeId and capacity are required.
  VELTO_RECORD(PropertyModel);
};

}  // namespace velto
