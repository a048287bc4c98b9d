#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One batch in a branch's activity timeline: "PURCHASE" for a stock-in, "CLOSING" for a closing.
struct StockTimelineEntryModel {
  qint64 id = 0;
  QString type;
  QString date;
  qint64 itemCount = 0;
  std::optional<QString> note;
  std::optional<QString> supplierName;

  bool operator==(const StockTimelineEntryModel&) const = default;
  // Fails with json::JsonTypeError (a required key missing or null, a value of another JSON kind)
  // or EnumValueError (a text outside an enumeration's wire values).
  static StockTimelineEntryModel fromJson(const QJsonObject& json);
  // Every key present, absent fields as null, in declaration order.
  QJsonObject toJson() const;
  // "StockTimelineEntryModel(" and every field in declaration order.
  QString toString() const;
};

size_t qHash(const StockTimelineEntryModel& value, size_t seed = 0);

}  // namespace velto
