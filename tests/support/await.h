#pragma once

#include <qcoro/qcorotask.h>
#include <QTest>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velto::test {

namespace detail {
// What an awaited task leaves behind. The capturing coroutine co-owns it, so a run that ends before
// the task (a time-out) never leaves the task writing into a frame that is gone.
template <typename T>
struct Completion {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
};
template <>
struct Completion<void> {
  std::exception_ptr error;
  bool done = false;
};

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Completion<T>> completion) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      completion->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    completion->error = std::current_exception();
  }
  completion->done = true;
}

// Processes events (QTest::qWaitFor) until `done` holds; throws when `limit` passes first.
void waitForCompletion(const bool& done, std::chrono::milliseconds limit);
}  // namespace detail

// Runs the event loop until the task finishes and returns its value or rethrows its failure.
// Unlike QCoro::waitFor it does not hang when the task throws. Throws std::runtime_error after
// `limit` of real time so a broken test fails instead of hanging.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto completion = std::make_shared<detail::Completion<T>>();
  detail::capture<T>(std::move(task), completion);
  detail::waitForCompletion(completion->done, limit);
  if (completion->error) {
    std::rethrow_exception(completion->error);
  }
  return std::move(*completion->value);
}

inline void await(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto completion = std::make_shared<detail::Completion<void>>();
  detail::capture<void>(std::move(task), completion);
  detail::waitForCompletion(completion->done, limit);
  if (completion->error) {
    std::rethrow_exception(completion->error);
  }
}

// Starts a task and leaves it running; the result is shared with the task (done, value, error), so
// a test that ends before the task leaves nothing behind that the task writes into.
template <typename T>
std::shared_ptr<detail::Completion<T>> start(QCoro::Task<T> task) {
  auto completion = std::make_shared<detail::Completion<T>>();
  detail::capture<T>(std::move(task), completion);
  return completion;
}

// Processes events until `predicate` holds or `limit` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for `time` and delivers deferred deletions, so that work a test leaves waiting
// for a later turn (a coroutine suspended on a zero timer or on a refused loopback connection after
// its engine went away) runs to its end instead of staying suspended, and leaked, when the run exits.
void drainEventLoop(std::chrono::milliseconds time = std::chrono::milliseconds(100));

}  // namespace velto::test
