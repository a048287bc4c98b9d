#pragma once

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
  std::optional<qint64> cost;
  std::optional<QString> reference;
  std::optional<qint64> batchId;
  double balanceAfter = 0;
  double balanceBefore = 0;
  double consumption = 0;
  std::optional<StockConversionModel> conversion;
  QString createdAt;

  bool operator==(const StockLedgerItemModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static StockLedgerItemModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "StockLedgerItemModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const StockLedgerItemModel& value, size_t seed = 0);

}  // namespace velto
