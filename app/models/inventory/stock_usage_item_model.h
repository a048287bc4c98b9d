#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One recorded usage of a stock item at a closing.
struct StockUsageItemModel {
  qint64 id = 0;
  std::optional<qint64> stockId;
  std::optional<qint64> measurementUnitId;
  std::optional<double> value;
  std::optional<QString> closingDate;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  bool operator==(const StockUsageItemModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static StockUsageItemModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "StockUsageItemModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const StockUsageItemModel& value, size_t seed = 0);

}  // namespace velto
