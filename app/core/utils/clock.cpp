/*
 * Provides the system clock over QTimer and a coroutine sleep that works on any Clock.
 * Clock::sleep starts a timer and suspends, with the coroutine kept under the timer's address in a
 * shared map guarded by a mutex. Whoever removes that entry first decides the outcome: the timeout
 * handler resumes the coroutine, parkSleeperOf parks it, and the registration's destructor merely
 * discards it.
 */
#include "core/utils/clock.h"

#include "core/utils/clock_sleepers.h"
#include "core/utils/detach.h"

#include <QTimer>

#include <coroutine>
#include <mutex>
#include <unordered_map>

namespace velto {

namespace {

class SystemTimer final : public ClockTimer {
 public:
  explicit SystemTimer(QObject* parent) : ClockTimer(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
  }
  void start(std::chrono::milliseconds interval, bool singleShot) override {
    m_timer.setSingleShot(singleShot);
    m_timer.start(interval);
  }
  void stop() override { m_timer.stop(); }
  bool isActive() const override { return m_timer.isActive(); }

 private:
  QTimer m_timer;
};

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
  std::unique_ptr<ClockTimer> createTimer(QObject* parent) override { return std::make_unique<SystemTimer>(parent); }
};

Clock* g_current = nullptr;

// The coroutine sleeping on each timer of Clock::sleep.
struct ClockSleepers {
  std::mutex guard;
  std::unordered_map<ClockTimer*, std::coroutine_handle<>> waiting;
};

ClockSleepers& clockSleepers() {
  static auto* const sleepers = new ClockSleepers();  // outlives every clock and timer
  return *sleepers;
}

// Finding and erasing under one lock hands each registered coroutine out at most once; later calls
// get a null handle. Callers resume after the lock is released, since a finishing sleep calls this
// function again and the mutex is not recursive.
std::coroutine_handle<> takeClockSleeper(ClockTimer* timer) {
  ClockSleepers& sleepers = clockSleepers();
  std::lock_guard lock(sleepers.guard);
  const auto it = sleepers.waiting.find(timer);
  if (it == sleepers.waiting.end()) {
    return {};
  }
  const std::coroutine_handle<> handle = it->second;
  sleepers.waiting.erase(it);
  return handle;
}

// Suspends until the timer fires; registers the sleeper so that a clock going away can park it.
struct ClockSleep {
  ClockTimer* timer;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const {
    {
      ClockSleepers& sleepers = clockSleepers();
      std::lock_guard lock(sleepers.guard);
      sleepers.waiting[timer] = handle;
    }
    // The handler captures the timer pointer by value, because this awaiter lives in the coroutine
    // frame, which may be gone once the sleeper has resumed.
    ClockTimer* fired = timer;
    QObject::connect(timer, &ClockTimer::timeout, timer, [fired] {
      if (const std::coroutine_handle<> sleeper = takeClockSleeper(fired)) {
        sleeper.resume();
      }
    });
  }
  void await_resume() const noexcept {}
};

// Drops the registration when the sleep ends in any way (also when its frame is destroyed unresumed).
struct ClockSleepRegistration {
  ClockTimer* timer;
  ~ClockSleepRegistration() { takeClockSleeper(timer); }
};

}  // namespace

void parkSleeperOf(ClockTimer* timer) {
  if (const std::coroutine_handle<> sleeper = takeClockSleeper(timer)) {
    parkForever(sleeper);
  }
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds duration) {
  std::unique_ptr<ClockTimer> timer = createTimer();
  // Declared after the timer and so destroyed before it: the entry is gone before another timer
  // can reuse the address.
  const ClockSleepRegistration registration{timer.get()};
  timer->start(duration, true);
  co_await ClockSleep{timer.get()};
}

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

Clock& Clock::current() { return g_current ? *g_current : system(); }

// The pointer is borrowed, so a replacement clock must stay alive while it is set.
void Clock::setCurrent(Clock* clock) { g_current = clock; }

}  // namespace velto
