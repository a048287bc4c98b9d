/*
 * Derives fiscal-year labels from the local date and words durations for display. The current
 * label comes from the application's clock, moved into the machine's zone and reduced to a date;
 * the list of recent years is then counted back from that label. The duration texts depend on
 * their argument alone.
 */
#include "core/utils/time_helper.h"

#include "core/utils/clock.h"

#include <cmath>
#include <cstdlib>

namespace velto {

namespace {

QString twoDigits(int value) {
  // The second modulo step keeps the result within 0 to 99 for negative values too: -1 gives 99.
  const int remainder = ((value % 100) + 100) % 100;
  return QStringLiteral("%1").arg(remainder, 2, 10, QLatin1Char('0'));
}

// Only two digits of the end year are shown: 2081 gives "2081-82", 2099 gives "2099-00".
QString label(int startYear) { return QString::number(startYear) + QLatin1Char('-') + twoDigits(startYear + 1); }

}  // namespace

QTimeZone TimeHelper::localZone() {
  // Read each time: the machine's zone (TZ, or the system setting) may change while running.
  QTimeZone zone = QTimeZone::systemTimeZone();
  if (zone.isValid()) {
    return zone;
  }
  // A zone the database does not know: the offset the C library applies right now.
  return QTimeZone(QDateTime::currentDateTime().offsetFromUtc());
}

QDateTime TimeHelper::localNow() { return Clock::current().now().toTimeZone(localZone()); }

QString TimeHelper::fiscalYearOf(const QDate& localDate) {
  const int year = localDate.year();
  const int month = localDate.month();
  // The year turns over on 16 July: 15 July 2024 gives "2080-81", 16 July 2024 gives "2081-82".
  const bool beforeTurnOver = month < 7 || (month == 7 && localDate.day() < 16);
  return label(beforeTurnOver ? year + 56 : year + 57);
}

QString TimeHelper::getCurrentNepaliFiscalYear() { return fiscalYearOf(localNow().date()); }

QStringList TimeHelper::recentFiscalYearsFrom(const QString& currentLabel) {
  const QStringList parts = currentLabel.split(QLatin1Char('-'));
  // A label that is not two parts joined by a hyphen is returned as the only item.
  if (parts.size() != 2) {
    return {currentLabel};
  }
  bool ok = false;
  int start = parts.first().toInt(&ok, 10);
  if (!ok) {
    start = 2081;
  }
  QStringList labels;
  for (int i = 0; i < 5; ++i) {
    // Newest first: "2081-82" leads down to "2077-78". Only the start year is read; the end is
    // computed anew.
    labels << label(start - i);
  }
  return labels;
}

QStringList TimeHelper::getRecentFiscalYears() { return recentFiscalYearsFrom(getCurrentNepaliFiscalYear()); }

QString TimeHelper::formatDurationSeconds(double seconds) {
  if (std::isnan(seconds) || seconds <= 0) {
    return QStringLiteral("0 min");
  }
  // std::round rounds halves away from zero; an infinite or huge value is clamped.
  const double rounded = std::round(std::min(seconds, 9.0e15));
  const auto total = static_cast<long long>(rounded);
  const long long hours = total / 3600;
  const long long minutes = (total % 3600) / 60;
  // Tested after rounding to whole seconds: 59.4 gives "< 1m", but 59.6 becomes 60 and gives "1m".
  if (hours == 0 && minutes == 0) {
    return QStringLiteral("< 1m");
  }
  if (hours == 0) {
    return QStringLiteral("%1m").arg(minutes);
  }
  if (minutes == 0) {
    return QStringLiteral("%1h").arg(hours);
  }
  // Leftover seconds are dropped: 3725 gives "1h 2m".
  return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

QString TimeHelper::formatRemainingTime(std::chrono::microseconds duration) {
  const long long totalMinutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();  // toward zero
  const long long absMinutes = std::llabs(totalMinutes);
  QString text;
  if (absMinutes < 60) {
    text = QStringLiteral("%1 min").arg(absMinutes);
  } else {
    const long long hours = absMinutes / 60;
    const long long rest = absMinutes % 60;
    text = rest == 0 ? QStringLiteral("%1 hr").arg(hours) : QStringLiteral("%1 hr %2 min").arg(hours).arg(rest);
  }
  // The sign comes from the full duration, not from the truncated minutes, so 30 seconds overdue
  // reads "0 min late".
  return text + (duration.count() < 0 ? QStringLiteral(" late") : QStringLiteral(" remaining"));
}

}  // namespace velto
