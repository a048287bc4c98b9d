#pragma once

#include "core/json/record.h"
#include "models/inventory/stock_closing_item_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One closing count of a branch's stock. `items` is absent (not empty) when the answer carries none.
struct StockClosingBatchModel {
  qint64 id = 0;
  std::optional<QString> closingDatetime;
  std::optional<qint64> closedById;
  std::optional<QString> note;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QList<StockClosingItemModel>> items;

  VELTO_RECORD(StockClosingBatchModel);
};

}  // namespace velto
