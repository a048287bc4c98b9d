/*
 * Drives timers from a manually moved time. Each timer enters itself in its clock's list when made
 * and leaves it when destroyed; moving the clock picks due timers from that list and fires them
 * one at a time.
 */
#include "support/fake_clock.h"

#include "core/utils/clock_sleepers.h"

#include <QCoreApplication>

#include <algorithm>

namespace velto::test {

class FakeTimer final : public ClockTimer {
 public:
  FakeTimer(FakeClock* clock, QObject* parent) : ClockTimer(parent), m_clock(clock) {
    m_clock->m_timers.push_back(this);
  }
  ~FakeTimer() override {
    if (m_clock) {
      auto& timers = m_clock->m_timers;
      timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }
  }
  void start(std::chrono::milliseconds interval, bool singleShot) override {
    m_interval = interval;
    m_singleShot = singleShot;
    m_deadline = m_clock->m_now.addMSecs(interval.count());
    m_active = true;
  }
  void stop() override { m_active = false; }
  bool isActive() const override { return m_active; }

  void detachClock() { m_clock = nullptr; }
  QDateTime deadline() const { return m_deadline; }
  // State is updated before the signal, so a slot may stop or restart the timer and have that
  // stick. The next deadline builds on the last one: a 100 ms timer advanced by 250 ms fires at
  // 100 and 200. The 1 ms minimum keeps a zero interval from holding advance() in an endless loop.
  void fire() {
    if (m_singleShot) {
      m_active = false;
    } else {
      m_deadline = m_deadline.addMSecs(std::max<qint64>(1, m_interval.count()));
    }
    Q_EMIT timeout();
  }

 private:
  FakeClock* m_clock;
  std::chrono::milliseconds m_interval{0};
  bool m_singleShot = true;
  bool m_active = false;
  QDateTime m_deadline;
};

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}

FakeClock::~FakeClock() {
  // The clock doesn't own its timers, so they may outlive it; once detached, their destructor
  // leaves this list alone.
  for (auto* timer : m_timers) {
    timer->detachClock();
    // Nothing moves this clock any more: what still sleeps on it never wakes.
    parkSleeperOf(timer);
  }
}

std::unique_ptr<ClockTimer> FakeClock::createTimer(QObject* parent) {
  return std::make_unique<FakeTimer>(this, parent);
}

int FakeClock::activeTimerCount() const {
  return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(), [](auto* t) { return t->isActive(); }));
}

void FakeClock::advance(std::chrono::milliseconds duration) {
  const QDateTime target = m_now.addMSecs(duration.count());
  // Lets waiting code run first, so timers it starts count from the old time.
  QCoreApplication::processEvents();
  for (;;) {
    FakeTimer* next = nullptr;
    // Searched afresh each round, since a slot may add, stop or destroy timers. On equal deadlines
    // the timer created first wins.
    for (auto* timer : m_timers) {
      if (timer->isActive() && timer->deadline() <= target && (!next || timer->deadline() < next->deadline())) {
        next = timer;
      }
    }
    if (!next) {
      break;
    }
    // After setNow() has jumped past a deadline, max keeps time from running backwards.
    m_now = std::max(m_now, next->deadline());
    next->fire();
    QCoreApplication::processEvents();
  }
  m_now = target;
  QCoreApplication::processEvents();
}

}  // namespace velto::test
