#include "core/utils/clock.h"

#include <qcoro/qcorosignal.h>
#include <QTimer>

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

}  // namespace

QCoro::Task<> Clock::sleep(std::chrono::milliseconds duration) {
  std::unique_ptr<ClockTimer> timer = createTimer();
  timer->start(duration, true);
  co_await qCoro(timer.get(), &ClockTimer::timeout);
}

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

Clock& Clock::current() { return g_current ? *g_current : system(); }

void Clock::setCurrent(Clock* clock) { g_current = clock; }

}  // namespace velto
