#pragma once

#include "core/utils/clock.h"

#include <QDateTime>

#include <chrono>
#include <vector>

namespace velto::test {

// A clock that stands still until the test moves it. Timers fire, in deadline order, while time is
// moved past them; the event loop runs between firings so awaiting code resumes as it would.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(6, 0), Qt::UTC));
  ~FakeClock() override;

  QDateTime now() const override { return m_now; }
  std::unique_ptr<ClockTimer> createTimer(QObject* parent = nullptr) override;

  void advance(std::chrono::milliseconds duration);
  void setNow(const QDateTime& now) { m_now = now; }
  int activeTimerCount() const;

  // Installs itself as the current clock for its lifetime.
  class Scope;

 private:
  friend class FakeTimer;
  QDateTime m_now;
  std::vector<class FakeTimer*> m_timers;
};

class FakeClock::Scope {
 public:
  explicit Scope(FakeClock& clock) { Clock::setCurrent(&clock); }
  ~Scope() { Clock::setCurrent(nullptr); }
};

}  // namespace velto::test
