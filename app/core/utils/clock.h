#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <memory>

namespace velto {

// A timer that runs on a Clock: the system clock uses QTimer, a test clock fires it when the
// test moves time forward.
class ClockTimer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void start(std::chrono::milliseconds interval, bool singleShot) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;

 Q_SIGNALS:
  void timeout();
};

// Every "now" and every timer of the application goes through the current clock, so tests can run
// time forward in milliseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;  // UTC
  virtual std::unique_ptr<ClockTimer> createTimer(QObject* parent = nullptr) = 0;

  qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
  // Resumes after `duration` on this clock.
  QCoro::Task<> sleep(std::chrono::milliseconds duration);

  // The clock in use. Tests replace it; nullptr restores the system clock.
  static Clock& current();
  static void setCurrent(Clock* clock);
  static Clock& system();
};

}  // namespace velto
