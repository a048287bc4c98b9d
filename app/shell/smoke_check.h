#pragma once

#include "shell/app_startup.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

namespace velto {

// The start-up check of the run script's smoke mode (`scripts/run --smoke`, run by CI): with
// VELTO_SMOKE set, the program ends by itself once start-up has finished, its first screen after
// the splash is drawn and both of its GraphQL endpoints have answered. It then ends with 0 as a
// user closing the window would; with 1 when start-up failed, an endpoint did not answer or any
// warning was logged on the way (a healthy start logs none). Each failure is named on stderr.
bool smokeCheckRequested();

// Starts recording the warnings logged from here on (they are still printed as before). Call first
// thing at start-up, and only when smokeCheckRequested().
void recordStartupWarnings();

// Runs the check on what start-up left in `host` and ends the program. `services` are those start-up
// made (null when it failed); they live until the process ends.
QCoro::Task<> finishSmokeCheck(QPointer<QWidget> host, QPointer<MainApp> mainApp, AppServices* services);

}  // namespace velto
