#pragma once

#include <qcoro/qcorotask.h>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

namespace velto::test {

namespace detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>* value, std::exception_ptr* error, bool* done) {
  try {
    value->emplace(co_await std::move(task));
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
}
inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr* error, bool* done) {
  try {
    co_await std::move(task);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
}
void spinUntil(const bool& done, std::chrono::milliseconds limit);
}  // namespace detail

// Runs the event loop until the task finishes and returns its value or rethrows its failure.
// Unlike QCoro::waitFor it does not hang when the task throws. Ends the run after `limit` of real
// time so a broken test fails instead of hanging.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  auto runner = detail::capture<T>(std::move(task), &value, &error, &done);
  detail::spinUntil(done, limit);
  if (error) {
    std::rethrow_exception(error);
  }
  return std::move(*value);
}

inline void await(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  std::exception_ptr error;
  bool done = false;
  auto runner = detail::captureVoid(std::move(task), &error, &done);
  detail::spinUntil(done, limit);
  if (error) {
    std::rethrow_exception(error);
  }
}

// Processes events until `predicate` holds or `limit` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace velto::test
