#pragma once

#include <QObject>

#include <any>
#include <coroutine>

namespace velto {

// What a pushed page hands back when it leaves the stack. Whoever pushed it awaits the result
// (`co_await *result`) and is resumed by `finish` once the page has left, with `value` set when it was
// popped with a result. A result that goes away unfinished (the router torn down with the
// application) never resumes its waiter: the screen that waits is gone too.
class PageResult : public QObject {
  Q_OBJECT
 public:
  PageResult() = default;
  ~PageResult() override;

  std::any value;

  // Resumes the waiter, if any; later waiters do not wait.
  void finish();
  bool isFinished() const { return m_finished; }

  struct Awaiter {
    PageResult* result;
    bool await_ready() const noexcept { return result->m_finished; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { result->m_waiter = handle; }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() { return Awaiter{this}; }

 private:
  std::coroutine_handle<> m_waiter;
  bool m_finished = false;
};

}  // namespace velto
