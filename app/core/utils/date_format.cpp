#include "core/utils/date_format.h"

#include "core/utils/time_helper.h"

#include <QRegularExpression>

namespace velto {

QDateTime parseIsoDateTime(const QString& input) {
  const QString text = input.trimmed();
  // A calendar date in extended (yyyy-MM-dd) or basic (yyyyMMdd) form, optionally followed by T or a
  // space and a time of hours, optional minutes and seconds (colons optional) with a fraction of any
  // length, and an optional "Z" or numeric offset (+hh, +hhmm, +hh:mm).
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d{2})-?(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) {
    return {};
  }
  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  if (!date.isValid()) {
    return {};
  }
  QTime time(0, 0);
  if (match.hasCaptured(4)) {
    const int hour = match.captured(4).toInt();
    const int minute = match.hasCaptured(5) ? match.captured(5).toInt() : 0;
    const int second = match.hasCaptured(6) ? match.captured(6).toInt() : 0;
    int millis = 0;
    if (match.hasCaptured(7)) {
      millis = (match.captured(7) + QStringLiteral("00")).left(3).toInt();
    }
    time = QTime(hour, minute, second, millis);
    if (!time.isValid()) {
      return {};
    }
  }
  if (!match.hasCaptured(8)) {
    return QDateTime(date, time, TimeHelper::localZone());
  }
  const QString zone = match.captured(8);
  if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
    return QDateTime(date, time, QTimeZone::utc());
  }
  const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
  const QString digits = zone.mid(1).remove(QLatin1Char(':'));
  const int hours = digits.left(2).toInt();
  const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
  if (hours > 23 || minutes > 59) {
    return {};
  }
  return QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
}

QString formatDate(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) {
    return QStringLiteral("N/A");
  }
  const QDateTime parsed = parseIsoDateTime(*text);
  if (!parsed.isValid()) {
    return *text;
  }
  const QDate local = parsed.toTimeZone(TimeHelper::localZone()).date();
  return QStringLiteral("%1-%2-%3")
      .arg(local.year())
      .arg(local.month(), 2, 10, QLatin1Char('0'))
      .arg(local.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace velto
