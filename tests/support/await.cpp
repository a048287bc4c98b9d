#include "support/await.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace velto::test {

namespace detail {
void spinUntil(const bool& done, std::chrono::milliseconds limit) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done) {
    if (elapsed.elapsed() > limit.count()) {
      // The task still refers to this frame: end the run instead of unwinding past it.
      qFatal("an awaited task did not finish within %lld ms", static_cast<long long>(limit.count()));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}
}  // namespace detail

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds limit) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!predicate()) {
    if (elapsed.elapsed() > limit.count()) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace velto::test
