#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace velto {

class ClockTimer;

// The countdown of a one-time-code page: the time left until the code expires and whether a new
// code may be asked for yet, refreshed every second on the application's clock.
class OtpCountdown : public QObject {
  Q_OBJECT
 public:
  struct Settings {
    std::chrono::seconds expiryWhenMissing;  // from the start, when no expiry is given
    std::chrono::seconds resendWhenMissing;  // likewise for the earliest resend
    std::chrono::seconds initialRemaining;   // shown until the first computation
    bool computeAtStart = false;             // compute at once, or only on the first tick
    bool stopWhenDone = false;               // stop once expired and resend is allowed
  };

  explicit OtpCountdown(Settings settings, QObject* parent = nullptr);
  ~OtpCountdown() override;

  // (Re)starts from the given ISO-8601 times; an empty or unreadable text counts as missing.
  void start(const QString& expiresAt, const QString& resendAvailableAt);
  void stop();

  std::chrono::milliseconds remaining() const { return m_remaining; }
  bool canResend() const { return m_canResend; }
  bool isRunning() const;
  QDateTime expiry() const { return m_expiry; }
  QDateTime resendAvailable() const { return m_resendAvailable; }

  // Whole minutes modulo 60 and whole seconds modulo 60, two digits each: "04:59s".
  static QString formatDuration(std::chrono::milliseconds duration);
  // An ISO-8601 date-time, or none when the text is empty or not one.
  static std::optional<QDateTime> parseTime(const QString& text);

 Q_SIGNALS:
  void changed();

 private:
  void tick();

  Settings m_settings;
  std::unique_ptr<ClockTimer> m_timer;
  QDateTime m_expiry;
  QDateTime m_resendAvailable;
  std::chrono::milliseconds m_remaining;
  bool m_canResend = false;
};

}  // namespace velto
