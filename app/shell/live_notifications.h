#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include "core/utils/await_guard.h"

#include <chrono>
#include <optional>

namespace velto {

class AppRouter;
class BranchBloc;
class NotificationService;
class Providers;
class StorageService;

// The live notifications in the window: each banner the notification service asks for is shown
// over `window`; a tap switches to the notification's branch (waiting at most 3 s for it) and
// opens the order it names, else the notification list.
class LiveNotifications : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kBranchWait{3000};

  LiveNotifications(QWidget& window, Providers& providers, AppRouter& router, QObject* parent = nullptr);

  // Leads the window to what the payload points at. Never fails: a failure is logged.
  QCoro::Task<> handleNotificationNavigation(QJsonObject payload);

 private:
  QCoro::Task<> navigate(QJsonObject payload);
  QCoro::Task<> waitForBranch(BranchBloc* branches, qint64 branchId);

  QPointer<QWidget> m_window;
  Providers& m_providers;
  QPointer<AppRouter> m_router;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
