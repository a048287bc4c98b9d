/*
 * Routes failures and unhandled events to process-wide hooks, and runs or parks coroutines that
 * nobody awaits. A detached task is wrapped in runDetached, whose catch block calls
 * reportCurrentException to extract the message and pass it to the installed reporter or, without
 * one, to the log. The hooks are plain function objects without locking, while the list of parked
 * coroutines has a mutex.
 */
#include "core/utils/detach.h"

#include "core/logging/log_categories.h"
#include "core/utils/redact.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define VELTO_HAS_CXXABI 1
#endif

#include <cstdlib>

#include <exception>

#include <mutex>
#include <vector>

namespace velto {

namespace {
UnhandledErrorReporter& reporter() {
  static UnhandledErrorReporter instance;
  return instance;
}

UnhandledEventObserver& eventObserver() {
  static UnhandledEventObserver instance;
  return instance;
}

QString readableTypeName(const char* name) {
#ifdef VELTO_HAS_CXXABI
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  QString result = QString::fromLatin1(status == 0 && readable ? readable : name);
  // The demangler allocates its result with malloc, so free releases it; on failure the pointer is
  // null and free does nothing.
  std::free(readable);
  return result;
#else
  return QString::fromLatin1(name);
#endif
}

// Both parameters are taken by value so that they live in the coroutine frame; references could
// dangle once detach returns.
QCoro::Task<> runDetached(QCoro::Task<> task, QString context) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportCurrentException(context);
  }
}
}  // namespace

void setUnhandledErrorReporter(UnhandledErrorReporter newReporter) { reporter() = std::move(newReporter); }

void reportUnhandledError(const QString& description, const QString& context) {
  if (reporter()) {
    reporter()(description, context);
  } else {
    qCWarning(lcErrors).noquote() << "unhandled error"
                                  << (context.isEmpty() ? QString() : context + QStringLiteral(":"))
                                  << redactSecrets(description);
  }
}

void reportCurrentException(const QString& context) {
  try {
    // Rethrows the exception being handled to recover its type; when there is none, this ends the
    // process through std::terminate.
    throw;
  } catch (const std::exception& error) {
    reportUnhandledError(QString::fromUtf8(error.what()), context);
  } catch (...) {
    reportUnhandledError(QStringLiteral("unknown error"), context);
  }
}

void setUnhandledEventObserver(UnhandledEventObserver observer) { eventObserver() = std::move(observer); }

void reportUnhandledEvent(const char* holderTypeName, const char* eventTypeName) {
  const QString holder = readableTypeName(holderTypeName);
  const QString event = readableTypeName(eventTypeName);
  qCWarning(lcErrors).noquote() << "unhandled event:" << holder << "has no handler for" << event;
  if (eventObserver()) {
    eventObserver()(holder, event);
  }
}

// Dropping the returned task does not cancel it: a QCoro task starts at once and its frame lives
// until it finishes.
void detach(QCoro::Task<> task, QString context) { runDetached(std::move(task), std::move(context)); }

void parkForever(std::coroutine_handle<> handle) {
  // Never freed: the parked frames must stay reachable, not leak, until the process ends.
  static auto* const parked = new std::vector<std::coroutine_handle<>>();
  static std::mutex guard;
  std::lock_guard lock(guard);
  parked->push_back(handle);
}

void ParkForever::await_suspend(std::coroutine_handle<> handle) const { parkForever(handle); }

}  // namespace velto
