#include "screens/branch_settings/state_wait.h"

#include "core/utils/clock.h"

namespace velto {

void StateWaiter::Release::operator()(StateWaiter* waiter) const {
  // The caller usually runs inside this waiter's own queued delivery: free it on a later turn.
  waiter->deleteLater();
}

StateWaiter::Ptr StateWaiter::create(BlocBase& holder, std::function<bool()> reached, std::chrono::milliseconds limit) {
  return Ptr(new StateWaiter(holder, std::move(reached), limit));
}

StateWaiter::StateWaiter(BlocBase& holder, std::function<bool()> reached, std::chrono::milliseconds limit)
    : m_reached(std::move(reached)), m_timer(Clock::current().createTimer()) {
  m_changed = connect(&holder, &BlocBase::stateChanged, this, [this] {
    if (!m_outcome && m_reached()) {
      settle(StateWaitOutcome::Reached);
    }
  });
  m_destroyed = connect(&holder, &QObject::destroyed, this, [this] { settle(StateWaitOutcome::Gone); });
  connect(m_timer.get(), &ClockTimer::timeout, this, [this] { settle(StateWaitOutcome::TimedOut); });
  m_timer->start(limit, true);
}

StateWaiter::~StateWaiter() {
  disconnect(m_changed);
  disconnect(m_destroyed);
}

void StateWaiter::settle(StateWaitOutcome outcome) {
  if (m_outcome) {
    return;
  }
  m_outcome = outcome;
  disconnect(m_changed);
  disconnect(m_destroyed);
  m_timer->stop();
  // A posted call to this waiter is dropped with it, so a waiter released unsettled resumes nothing.
  QMetaObject::invokeMethod(this, &StateWaiter::deliver, Qt::QueuedConnection);
}

void StateWaiter::deliver() {
  m_delivered = true;
  if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {})) {
    waiting.resume();  // may release this waiter; nothing of it is touched afterwards
  }
}

}  // namespace velto
