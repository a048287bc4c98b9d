/*
 * Sends failures that no code caught to telemetry and then to the log, whose text goes through
 * redactSecrets. installErrorGuards registers two routes, a reporter for detached tasks and a
 * terminate handler; reportEscapedError is the third, called from a catch block. They take the
 * failure from std::current_exception, so they must run while it is still being handled.
 */
#include "core/services/error_handler_guards.h"

#include "core/logging/log_categories.h"
#include "core/services/telemetry_service.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"

#include <cstdlib>

namespace velto {

namespace {
std::terminate_handler g_previousTerminate = nullptr;
bool g_installed = false;

// Without an active exception current_exception gives null; nothing is reported then and only the
// hand-over below runs.
void onTerminate() {
  if (const std::exception_ptr error = std::current_exception()) {
    TelemetryService::instance().reportError(error, TelemetryService::currentStackTrace());
    qCCritical(lcGuards).noquote() << "fatal unhandled error:"
                                   << TelemetryService::redactSecrets(ErrorHandler::describe(error));
  }
  if (g_previousTerminate) {
    g_previousTerminate();
  }
  // A terminate handler must not return, so this covers a missing previous handler or one that
  // comes back.
  std::abort();
}
}  // namespace

void installErrorGuards() {
  // A second pass would save onTerminate as its own predecessor, and it would then call itself
  // without end.
  if (g_installed) {
    return;
  }
  g_installed = true;
  setUnhandledErrorReporter([](const QString& description, const QString& context) {
    // Called from inside the catch block of the failed task, so the failure itself is at hand.
    const std::exception_ptr error = std::current_exception();
    const QString stack = TelemetryService::currentStackTrace();
    if (error) {
      TelemetryService::instance().reportError(error, stack);
    } else {
      TelemetryService::instance().reportUnknownError(stack, context);
    }
    qCWarning(lcGuards).noquote() << "unhandled error" << (context.isEmpty() ? QString() : context + QLatin1Char(':'))
                                  << TelemetryService::redactSecrets(description);
  });
  g_previousTerminate = std::set_terminate(onTerminate);
}

void reportEscapedError(const QString& context) {
  const std::exception_ptr error = std::current_exception();
  TelemetryService::instance().reportError(error, TelemetryService::currentStackTrace(), context);
  qCWarning(lcGuards).noquote() << "error in" << context << ":"
                                << TelemetryService::redactSecrets(ErrorHandler::describe(error));
}

}  // namespace velto
