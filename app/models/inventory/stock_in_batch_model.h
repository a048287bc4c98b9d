#pragma once

#include "core/json/record.h"
#include "models/inventory/stock_in_item_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One purchase received into stock. `items` is absent (not empty) when the answer carries none.
struct StockInBatchModel {
  qint64 id = 0;
  std::optional<QString> purchasedDate;
  std::optional<QString> purchaseOrderNumber;
  std::optional<QString> billNumber;
  std::optional<QString> supplierName;
  std::optional<qint64> enteredById;
  std::optional<QString> photo;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QList<StockInItemModel>> items;

  VELTO_RECORD(StockInBatchModel);
};

}  // namespace velto
