/*
 * Holds one ledger movement as plain values; members that an answer must carry or that have a
 * fallback are plain, and the others are std::optional.
 */
#pragma once

#include "core/json/record.h"
#include "models/inventory/stock_conversion_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One movement in a stock item's ledger.
struct StockLedgerItemModel {
  qint64 id = 0;
  QString type;
  double value = 0;
  std::optional<QString> unitAbbreviation;
  // Whole number: a fraction in the answer is cut off toward zero.
  std::optional<qint64> cost;
  std::optional<QString> reference;
  std::optional<qint64> batchId;
  double balanceAfter = 0;
  // Can be 0 because the answer left it out, unlike balanceAfter, which is required.
  double balanceBefore = 0;
  double consumption = 0;
  std::optional<StockConversionModel> conversion;
  QString createdAt;

  VELTO_RECORD(StockLedgerItemModel);
};

}  // namespace velto
