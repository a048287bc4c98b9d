#pragma once

#include "core/json/record.h"
#include "models/inventory/measurement_type_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// A unit as a packaging references it (a package unit reference carries no multiplier).
struct StockUnitRef {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> abbreviation;
  bool isBase = false;
  std::optional<double> baseMultiplier;
  std::optional<MeasurementTypeModel> measurementType;

  VELTO_RECORD(StockUnitRef);
};

// A packaging of a stock item: one package, counted in `packagingUnit`, holds `value` of `unit`.
struct StockConversionModel {
  qint64 id = 0;
  std::optional<qint64> stockId;
  std::optional<qint64> unitId;
  std::optional<qint64> packagingUnitId;
  std::optional<double> value;
  std::optional<QString> brandName;
  std::optional<QString> barCode;
  std::optional<StockUnitRef> unit;
  std::optional<StockUnitRef> packagingUnit;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  VELTO_RECORD(StockConversionModel);
};

}  // namespace velto
