#pragma once

#include "core/utils/app_error.h"
#include "core/utils/clock.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace velto {

// The failure of an operation that did not complete in time. Kind Timeout; code the limit in ms.
class TimeoutException : public std::runtime_error, public TypedError {
 public:
  explicit TimeoutException(std::chrono::milliseconds limit);
  std::chrono::milliseconds limit() const { return m_limit; }
  ErrorKind kind() const override { return ErrorKind::Timeout; }
  QString code() const override { return QString::number(m_limit.count()); }

 private:
  std::chrono::milliseconds m_limit;
};

namespace detail {

// Signals once when the race between an operation and its timer is decided.
class RaceSignal : public QObject {
  Q_OBJECT
 public:
  void settle() {
    if (!m_settled) {
      m_settled = true;
      Q_EMIT settled();
    }
  }
  bool isSettled() const { return m_settled; }

 Q_SIGNALS:
  void settled();

 private:
  bool m_settled = false;
};

template <typename T>
struct RaceState {
  using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
  std::optional<Value> value;
  std::exception_ptr error;
  bool timedOut = false;
  RaceSignal signal;
};

template <typename T>
QCoro::Task<> runIntoRace(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      if (!state->signal.isSettled()) {
        state->value.emplace(true);
      }
    } else {
      T value = co_await std::move(task);
      if (!state->signal.isSettled()) {
        state->value.emplace(std::move(value));
      }
    }
  } catch (...) {
    if (!state->signal.isSettled()) {
      state->error = std::current_exception();
    }
  }
  state->signal.settle();
}

}  // namespace detail

// Awaits `task` for at most `limit` on the current clock. The first of three events decides: the
// task's value, the task's failure, or the timer, which calls `onTimeout` (used to abort the
// underlying request) and fails with TimeoutException. A task that finishes later is ignored.
template <typename T>
QCoro::Task<T> executeWithTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit,
                                  std::function<void()> onTimeout = {}) {
  auto state = std::make_shared<detail::RaceState<T>>();
  std::unique_ptr<ClockTimer> timer = Clock::current().createTimer();
  QObject::connect(timer.get(), &ClockTimer::timeout, &state->signal, [raw = state.get()] {
    if (!raw->signal.isSettled()) {
      raw->timedOut = true;
      raw->signal.settle();
    }
  });
  timer->start(limit, true);
  // Tasks start eagerly; the runner keeps the shared state alive until the task ends.
  detail::runIntoRace<T>(std::move(task), state);
  if (!state->signal.isSettled()) {
    co_await qCoro(&state->signal, &detail::RaceSignal::settled);
  }
  timer->stop();
  if (state->timedOut) {
    if (onTimeout) {
      onTimeout();
    }
    throw TimeoutException(limit);
  }
  if (state->error) {
    std::rethrow_exception(state->error);
  }
  if constexpr (!std::is_void_v<T>) {
    co_return std::move(*state->value);
  }
}

}  // namespace velto
