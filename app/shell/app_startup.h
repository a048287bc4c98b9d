#pragma once

#include "shell/main_helper.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace velto {

class MainApp;

// What start-up left in the host: the services and the root view, or nothing when it failed.
struct StartedApplication {
  std::unique_ptr<AppServices> services;
  QPointer<MainApp> mainApp;
};

// Runs the application in `host`: the brand splash while start-up runs, then the root view over
// the start-up record. When start-up fails the failure is reported as an unhandled error and a
// fatal-error view takes the host instead of the root view. Never fails.
QCoro::Task<StartedApplication> runApplication(QPointer<QWidget> host, MainHelperOptions options);

}  // namespace velto
