#pragma once

// Date-time fields of the order and payment records: read from ISO-8601 text (date and time
// separated by "T" or a blank; a text with "Z" or an offset names an instant, a text without one is
// local time), written back as ISO-8601 text. A text that does not parse fails the record.

#include "core/json/json_fields.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace velto {

// The standard parse; none when the text is not a date-time.
std::optional<QDateTime> parseOrderDateTime(const QString& text);
// ISO-8601 with milliseconds; "Z" for UTC values, the offset for others, none for local times.
QString isoDateTimeText(const QDateTime& value);

}  // namespace velto

namespace velto::json {
template <>
struct Codec<QDateTime> {
  static QDateTime read(const QJsonValue& value, const QString& at) {
    if (!value.isString()) {
      wrongKind(at, "a date-time string", value);
    }
    std::optional<QDateTime> parsed = parseOrderDateTime(value.toString());
    if (!parsed) {
      throw JsonTypeError(QStringLiteral("type error at %1: \"%2\" is not a date-time").arg(at, value.toString()));
    }
    return *parsed;
  }
  static QJsonValue write(const QDateTime& value) { return QJsonValue(isoDateTimeText(value)); }
  static QString text(const QDateTime& value) { return isoDateTimeText(value); }
};
}  // namespace velto::json
