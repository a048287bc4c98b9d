#include "models/order_model/date_time_field.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace velto {

std::optional<QDateTime> parseOrderDateTime(const QString& text) {
  QString normalized = text.trimmed();
  if (normalized.isEmpty()) {
    return std::nullopt;
  }
  // "2024-05-01 10:00:00" is read like "2024-05-01T10:00:00".
  if (normalized.size() > 10 && normalized.at(10) == QLatin1Char(' ')) {
    normalized[10] = QLatin1Char('T');
  }
  // Microseconds and beyond are cut to milliseconds, which is what QDateTime keeps.
  static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
  normalized.replace(longFraction, QStringLiteral("\\1"));
  QDateTime parsed = QDateTime::fromString(normalized, Qt::ISODateWithMs);
  if (!parsed.isValid()) {
    return std::nullopt;
  }
  return parsed;
}

QString isoDateTimeText(const QDateTime& value) {
  if (!value.isValid()) {
    return {};
  }
  return value.toString(Qt::ISODateWithMs);
}

}  // namespace velto
