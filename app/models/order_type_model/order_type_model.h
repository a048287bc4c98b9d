#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// An order type of a branch (dine in, delivery, pickup and the like).
struct OrderTypeModel {
  qint64 id = 0;
  QString name;
  std::optional<qint64> branchTypeId;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  // Fails with json::JsonTypeError when `id` or `name` is missing, null or of the wrong kind.
  VELTO_RECORD(OrderTypeModel);
};

}  // namespace velto
