#pragma once

#include "shell/main_helper.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

namespace velto {

class MainApp;

// What start-up left in the host: the services and the root view, or nothing when it failed.
struct StartedApplication {
  std::unique_ptr<AppServices> services;
  QPointer<MainApp> mainApp;
};

// How long start-up waits for the splash's first paint on screen before it goes on without it.
inline constexpr std::chrono::milliseconds kSplashWait{250};

// Runs the application in `host`: the brand splash while start-up runs, then the root view over
// the start-up record. The start-up's work begins once the splash is on screen (or after
// `splashWait`, for a host that is not shown). When start-up fails the failure is reported as an
// unhandled error and a fatal-error view takes the host instead of the root view. Never fails.
QCoro::Task<StartedApplication> runApplication(QPointer<QWidget> host, MainHelperOptions options,
                                               std::chrono::milliseconds splashWait = kSplashWait);

}  // namespace velto
