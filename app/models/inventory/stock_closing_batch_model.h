#pragma once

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

  bool operator==(const StockClosingBatchModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static StockClosingBatchModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "StockClosingBatchModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const StockClosingBatchModel& value, size_t seed = 0);

}  // namespace velto
