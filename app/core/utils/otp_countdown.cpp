/*
 * Tracks two moments, expiry and earliest resend, against the application's clock. Starting fixes
 * both moments; every timer tick then recomputes the remaining time and the resend flag from them
 * and emits changed. Since nothing is counted down step by step, a late or skipped tick causes no
 * drift.
 */
#include "core/utils/otp_countdown.h"

#include "core/utils/clock.h"

namespace velto {

OtpCountdown::OtpCountdown(Settings settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_remaining(settings.initialRemaining) {}

// Defined here because the header only forward-declares ClockTimer, and unique_ptr needs the
// complete type to delete it.
OtpCountdown::~OtpCountdown() = default;

std::optional<QDateTime> OtpCountdown::parseTime(const QString& text) {
  if (text.trimmed().isEmpty()) {
    return std::nullopt;
  }
  QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
  if (!time.isValid()) {
    time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
  }
  if (!time.isValid()) {
    return std::nullopt;
  }
  // A text without an offset is read as local time, so the conversion to UTC depends on the
  // machine's zone.
  return time.toUTC();
}

QString OtpCountdown::formatDuration(std::chrono::milliseconds duration) {
  // Drops the fraction of a second and clamps negatives: 299900 ms shows "04:59s".
  const qint64 seconds = std::max<qint64>(0, duration.count() / 1000);
  return QStringLiteral("%1:%2s")
      .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void OtpCountdown::start(const QString& expiresAt, const QString& resendAvailableAt) {
  stop();
  const QDateTime now = Clock::current().now();
  m_expiry = parseTime(expiresAt).value_or(now.addSecs(m_settings.expiryWhenMissing.count()));
  m_resendAvailable = parseTime(resendAvailableAt).value_or(now.addSecs(m_settings.resendWhenMissing.count()));
  // Created and connected once, then reused; connecting again on each start would run tick several
  // times per timeout.
  if (!m_timer) {
    m_timer = Clock::current().createTimer(this);
    connect(m_timer.get(), &ClockTimer::timeout, this, &OtpCountdown::tick);
  }
  m_timer->start(std::chrono::seconds(1), false);
  // Without this, remaining() and canResend() keep their earlier values until the first tick, on a
  // restart too.
  if (m_settings.computeAtStart) {
    tick();
  }
}

void OtpCountdown::stop() {
  if (m_timer) {
    m_timer->stop();
  }
}

bool OtpCountdown::isRunning() const { return m_timer && m_timer->isActive(); }

void OtpCountdown::tick() {
  const QDateTime now = Clock::current().now();
  const qint64 left = now.msecsTo(m_expiry);
  m_remaining = std::chrono::milliseconds(std::max<qint64>(0, left));
  m_canResend = now > m_resendAvailable;
  // Both comparisons are strict, so at the exact moment of expiry the timer keeps running for
  // another tick.
  if (m_settings.stopWhenDone && left < 0 && m_canResend) {
    stop();
  }
  Q_EMIT changed();
}

}  // namespace velto
