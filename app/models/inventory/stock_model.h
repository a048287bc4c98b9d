#pragma once

#include "core/json/record.h"
#include "enums/stock_stock_type.h"
#include "models/inventory/balance_group_model.h"
#include "models/inventory/measurement_unit_model.h"
#include "models/inventory/purchase_group_model.h"
#include "models/inventory/stock_conversion_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One stock item of a branch. `balanceTotal` is in the base unit of the item's measurement type
// (`balanceUnit` is its label); `conversions` is absent on items read from the stock list.
struct StockModel {
  qint64 id = 0;
  StockStockType stockType = StockStockType::raw;
  std::optional<QString> name;
  std::optional<qint64> productId;
  std::optional<qint64> branchId;
  double balanceTotal = 0;
  std::optional<QString> balanceUnit;
  std::optional<MeasurementUnitModel> measurementUnit;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<QList<StockConversionModel>> conversions;
  PurchaseGroupModel purchaseData;
  BalanceGroupModel balanceData;

  VELTO_RECORD(StockModel);
};

}  // namespace velto
