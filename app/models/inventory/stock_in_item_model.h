#pragma once

#include "core/json/record.h"
#include "enums/stock_in_item_type.h"
#include "models/inventory/stock_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One line of a stock-in batch: `value` packages of a packaging, or an amount in a unit; the base
// value and balances are in base units.
struct StockInItemModel {
  qint64 id = 0;
  std::optional<qint64> stockInBatchId;
  std::optional<qint64> stockId;
  std::optional<StockModel> stock;
  std::optional<qint64> stockConversionId;
  StockInItemType stockType = StockInItemType::packaged;
  std::optional<qint64> measurementUnitId;
  std::optional<double> value;
  std::optional<double> baseValue;
  std::optional<QString> baseUnit;
  std::optional<double> balanceBefore;
  std::optional<double> balanceAfter;
  std::optional<qint64> cost;
  std::optional<QString> note;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  VELTO_RECORD(StockInItemModel);
};

}  // namespace velto
