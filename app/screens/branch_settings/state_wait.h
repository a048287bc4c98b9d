#pragma once

#include "core/bloc/bloc_base.h"

#include <qcoro/qcorotask.h>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace velto {

class ClockTimer;

// How a wait for a state holder ended.
enum class StateWaitOutcome { Reached, Gone, TimedOut };

// One wait for a state holder: a single connection to its state changes for the whole wait, one to
// its destruction, and a time limit on the current clock. The first of the three settles the wait,
// which then ignores the others. The waiting coroutine is resumed on a later turn of the event loop,
// never inside the holder's signal, so every emission has returned before the waiter can go.
//
// Await it once (`co_await waiter->outcome()`) and release it through StateWaiter::create's deleter.
class StateWaiter final : public QObject {
  Q_OBJECT
 public:
  struct Release {
    void operator()(StateWaiter* waiter) const;
  };
  using Ptr = std::unique_ptr<StateWaiter, Release>;

  // `reached` is asked after every change of the holder's state, inside the holder's emission, until
  // the wait is settled; it must not destroy anything.
  static Ptr create(BlocBase& holder, std::function<bool()> reached, std::chrono::milliseconds limit);

  struct Awaiter {
    StateWaiter* waiter;
    bool await_ready() const noexcept { return waiter->m_delivered; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { waiter->m_waiting = waiting; }
    StateWaitOutcome await_resume() const noexcept { return waiter->m_outcome.value_or(StateWaitOutcome::Gone); }
  };
  // Resumes with the outcome once the wait is settled, on a later turn than the settling.
  Awaiter outcome() { return Awaiter{this}; }

 private:
  StateWaiter(BlocBase& holder, std::function<bool()> reached, std::chrono::milliseconds limit);
  ~StateWaiter() override;

  void settle(StateWaitOutcome outcome);
  void deliver();

  std::function<bool()> m_reached;
  std::unique_ptr<ClockTimer> m_timer;
  QMetaObject::Connection m_changed;
  QMetaObject::Connection m_destroyed;
  std::optional<StateWaitOutcome> m_outcome;
  bool m_delivered = false;
  std::coroutine_handle<> m_waiting;
};

// The first state of `holder` that satisfies `reached`: the current one when it does, else the first
// one it changes to that does (a later change before the caller resumes does not replace it). None
// when the holder is destroyed first or `limit` passes on the current clock.
template <typename Holder>
QCoro::Task<std::optional<typename Holder::StateType>> firstStateWhere(
    QPointer<Holder> holder, bool (*reached)(const typename Holder::StateType&), std::chrono::milliseconds limit) {
  using State = typename Holder::StateType;
  if (!holder) {
    co_return std::nullopt;
  }
  if (reached(holder->state())) {
    co_return holder->state();
  }
  // Shared with the test below, which runs inside the holder's emission while the holder is alive.
  auto seen = std::make_shared<std::optional<State>>();
  Holder* raw = holder.data();
  std::function<bool()> test = [raw, reached, seen] {
    if (!reached(raw->state())) {
      return false;
    }
    *seen = raw->state();
    return true;
  };
  StateWaiter::Ptr waiter = StateWaiter::create(*raw, std::move(test), limit);
  const StateWaitOutcome outcome = co_await waiter->outcome();
  if (outcome != StateWaitOutcome::Reached) {
    co_return std::nullopt;
  }
  co_return std::move(*seen);
}

}  // namespace velto
