#pragma once

#include "core/json/record.h"
#include "enums/stock_closing_item_type.h"
#include "models/inventory/stock_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One counted line of a closing: packages of a packaging, or an amount in a unit outside packages.
struct StockClosingItemModel {
  qint64 id = 0;
  std::optional<qint64> stockClosingBatchId;
  std::optional<qint64> stockId;
  std::optional<StockModel> stock;
  std::optional<qint64> stockConversionId;
  StockClosingItemType stockType = StockClosingItemType::conversion;
  std::optional<qint64> measurementUnitId;
  std::optional<double> value;
  std::optional<double> baseValue;
  std::optional<QString> baseUnit;
  std::optional<double> balanceBefore;
  std::optional<double> balanceAfter;
  std::optional<double> consumption;
  std::optional<QString> remark;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  VELTO_RECORD(StockClosingItemModel);
};

}  // namespace velto
