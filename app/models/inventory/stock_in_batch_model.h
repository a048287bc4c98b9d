#pragma once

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

  bool operator==(const StockInBatchModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static StockInBatchModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "StockInBatchModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const StockInBatchModel& value, size_t seed = 0);

}  // namespace velto
