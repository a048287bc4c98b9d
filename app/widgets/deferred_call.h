#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

namespace velto {

// Runs a call once the current event is done, however often it is asked for before then: a view
// rebuilt from several changes at once is rebuilt once, and never under the button of the old view
// that sent the change. Nothing runs after `owner` is gone.
class DeferredCall {
 public:
  DeferredCall(QObject* owner, std::function<void()> call) : m_owner(owner), m_call(std::move(call)) {}
  DeferredCall(const DeferredCall&) = delete;
  DeferredCall& operator=(const DeferredCall&) = delete;

  void schedule() {
    if (m_queued) {
      return;
    }
    m_queued = true;
    QTimer::singleShot(0, m_owner, [this] {
      m_queued = false;
      m_call();
    });
  }

 private:
  QObject* m_owner;
  std::function<void()> m_call;
  bool m_queued = false;
};

}  // namespace velto
