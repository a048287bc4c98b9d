#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include <functional>

namespace velto {

// Receives every failure that escapes detached work, an event handler or a slot.
using UnhandledErrorReporter = std::function<void(const QString& description, const QString& context)>;

// Installs the reporter (start-up points it at the telemetry service). Without one, failures are
// written to the developer log.
void setUnhandledErrorReporter(UnhandledErrorReporter reporter);
// Reports the exception currently being handled (call from inside a catch block).
void reportCurrentException(const QString& context);
void reportUnhandledError(const QString& description, const QString& context);

// Starts a task that nobody awaits. A failure that escapes it goes to the unhandled-error reporter.
void detach(QCoro::Task<> task, QString context = {});

}  // namespace velto
