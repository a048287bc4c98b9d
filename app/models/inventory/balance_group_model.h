#pragma once

#include "core/json/record.h"
#include "models/inventory/measurement_unit_model.h"
#include "models/inventory/stock_conversion_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// Packages on hand of one packaging (rows without a packaging count under id 0).
struct BalanceRawItemModel {
  double quantity = 0;
  std::optional<QString> unit;
  std::optional<StockConversionModel> conversion;

  VELTO_RECORD(BalanceRawItemModel);
};

// What one packaging holds, in base units.
struct BalanceConversionItemModel {
  double value = 0;
  std::optional<QString> unit;
  double baseValue = 0;
  std::optional<QString> baseUnit;
  StockConversionModel conversion;

  VELTO_RECORD(BalanceConversionItemModel);
};

// An amount held outside packages, in `unit` and in base units.
struct BalanceLooseItemModel {
  double quantity = 0;
  std::optional<QString> unit;
  std::optional<MeasurementUnitModel> measurementUnit;
  double value = 0;
  double baseValue = 0;
  std::optional<QString> baseUnit;

  VELTO_RECORD(BalanceLooseItemModel);
};

// A stock item's balance broken down by packaging.
struct BalanceGroupModel {
  QList<BalanceRawItemModel> raw;
  QList<BalanceConversionItemModel> conversion;
  QList<BalanceLooseItemModel> loose;

  VELTO_RECORD(BalanceGroupModel);
};

}  // namespace velto
