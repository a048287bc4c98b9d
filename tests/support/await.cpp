/*
 * Waits with a time limit while Qt events keep being processed, which lets coroutines and timers
 * go on.
 */
#include "support/await.h"

#include <QCoreApplication>
#include <QTest>

namespace velto::test {

namespace detail {
// `done` is a reference because the task sets it during the wait; a copy would stay false.
void waitForCompletion(const bool& done, std::chrono::milliseconds limit) {
  if (!QTest::qWaitFor([&done] { return done; }, static_cast<int>(limit.count()))) {
    throw std::runtime_error("an awaited task did not finish within " + std::to_string(limit.count()) + " ms");
  }
}
}  // namespace detail

void drainEventLoop(std::chrono::milliseconds time) {
  QTest::qWait(static_cast<int>(time.count()));
  // A null receiver covers every object with a pending deleteLater().
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit) {
  return QTest::qWaitFor(predicate, static_cast<int>(limit.count()));
}

}  // namespace velto::test
