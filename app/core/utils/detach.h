#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include <coroutine>
#include <functional>

namespace velto {

// Receives every failure that escapes detached work, an event handler or a slot.
using UnhandledErrorReporter = std::function<void(const QString& description, const QString& context)>;

// Installs the reporter (start-up points it at the telemetry service). Without one, failures are
// written to the developer log, redacted like telemetry (redactSecrets).
void setUnhandledErrorReporter(UnhandledErrorReporter reporter);
// Reports the exception currently being handled (call from inside a catch block).
void reportCurrentException(const QString& context);
void reportUnhandledError(const QString& description, const QString& context);

// Receives every event sent to a state holder that has no handler for it (type names as the
// compiler spells them). Tests install one that fails the running test.
using UnhandledEventObserver = std::function<void(const QString& holder, const QString& event)>;
void setUnhandledEventObserver(UnhandledEventObserver observer);
// Writes a developer-log warning naming the state holder and the event, then tells the observer.
void reportUnhandledEvent(const char* holderTypeName, const char* eventTypeName);

// Starts a task that nobody awaits. A failure that escapes it goes to the unhandled-error reporter.
void detach(QCoro::Task<> task, QString context = {});

// `co_await ParkForever{}` suspends a coroutine for good: it is never resumed, so nothing that awaits
// it runs again. For work whose owner is gone (a service torn down under a pending request), where
// resuming the caller would run code of objects already destroyed. The frame stays reachable from a
// process-wide list and is reclaimed when the process ends.
void parkForever(std::coroutine_handle<> handle);
struct ParkForever {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const;
  void await_resume() const noexcept {}
};

}  // namespace velto
