#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <chrono>

namespace velto {

// Nepali fiscal-year labels and short duration texts.
class TimeHelper {
 public:
  // The machine's local time zone, read at each call.
  static QTimeZone localZone();
  // Clock::current().now() in the local zone.
  static QDateTime localNow();

  // The fiscal year of today's local date, e.g. "2082-83"; it turns over on 16 July.
  static QString getCurrentNepaliFiscalYear();
  // The fiscal year of a local date (the rule of getCurrentNepaliFiscalYear for any day).
  static QString fiscalYearOf(const QDate& localDate);
  // The current and the four previous fiscal years, newest first.
  static QStringList getRecentFiscalYears();
  // Recent fiscal years counted back from a given label.
  static QStringList recentFiscalYearsFrom(const QString& currentLabel);

  // "0 min", "< 1m", "45m", "3h", "1h 5m" (no day unit). Not-a-number gives "0 min".
  static QString formatDurationSeconds(double seconds);
  // "45 min remaining", "2 hr remaining", "1 hr 30 min late".
  static QString formatRemainingTime(std::chrono::microseconds duration);
};

}  // namespace velto
