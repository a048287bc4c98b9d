/*
 * Lets an action proceed only after a fresh connectivity check, and otherwise tells the user that
 * they are offline.
 */
#include "core/services/connectivity_guard.h"

#include "core/services/connectivity_service.h"

#include <QVariant>

namespace velto {

QString ConnectivityGuard::offlineMessage() {
  return QStringLiteral("You're offline. This action is not available without an internet connection.");
}

bool ConnectivityGuard::isShown(const QObject* screen) {
  if (!screen) {
    return false;
  }
  const QVariant visible = screen->property("visible");
  // An object without the property yields an invalid QVariant and counts as shown.
  return !visible.isValid() || visible.toBool();
}

QCoro::Task<bool> ConnectivityGuard::check(ConnectivityService* service, QPointer<QObject> screen,
                                           ShowError showError) {
  // Without a service the answer is false, and no message is shown.
  QPointer<ConnectivityService> guardedService(service);
  if (!guardedService) {
    co_return false;
  }
  const bool online = co_await guardedService->checkNow();
  if (online) {
    co_return true;
  }
  // Tested after the wait, during which the screen may have been closed or hidden.
  if (showError && isShown(screen.data())) {
    showError(offlineMessage());
  }
  co_return false;
}

}  // namespace velto
