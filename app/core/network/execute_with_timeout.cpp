/*
 * Builds the message of a timed-out operation and keeps the limit beside it as a number.
 */
#include "core/network/execute_with_timeout.h"

namespace velto {

namespace {
// Splits the limit into clock fields, with the milliseconds widened to six digits: 90500 ms gives
// 0:01:30.500000.
std::string describeLimit(std::chrono::milliseconds limit) {
  const qint64 ms = limit.count();
  const qint64 hours = ms / 3600000;
  const qint64 minutes = (ms / 60000) % 60;
  const qint64 seconds = (ms / 1000) % 60;
  const qint64 micros = (ms % 1000) * 1000;
  return QStringLiteral("TimeoutException after %1:%2:%3.%4: Future not completed")
      .arg(hours)
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'))
      .arg(micros, 6, 10, QLatin1Char('0'))
      .toStdString();
}
}  // namespace

TimeoutException::TimeoutException(std::chrono::milliseconds limit)
    : std::runtime_error(describeLimit(limit)), m_limit(limit) {}

}  // namespace velto
