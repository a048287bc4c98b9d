#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One recorded usage of a stock item at a closing.
struct StockUsageItemModel {
  qint64 id = 0;
  std::optional<qint64> stockId;
  std::optional<qint64> measurementUnitId;
  std::optional<double> value;
  std::optional<QString> closingDate;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  VELTO_RECORD(StockUsageItemModel);
};

}  // namespace velto
