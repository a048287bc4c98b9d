/*
 * Shows a banner when the notification service asks for one, and turns a tap on it into
 * navigation. A tap first brings the app to the payload's branch, waiting a limited time for the
 * switch, and then opens the order or, when the payload names none, the notification list. Because
 * these steps suspend, the guard and the window are checked again before the object or the router
 * is used.
 */
#include "shell/live_notifications.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/services/branch_settings_service.h"
#include "core/services/notification_service.h"
#include "core/services/storage_service.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/uuid_util.h"
#include "models/order_model/order_model.h"
#include "shell/router/app_router.h"
#include "widgets/in_app_notification.h"

#include <qcoro/qcorosignal.h>

namespace velto {

namespace {

// The first of two payload keys that is present.
QJsonValue liveNotificationValue(const QJsonObject& payload, const QString& key, const QString& fallbackKey) {
  // Presence decides, not content: {"branch_id": 7} gives 7, but a null under the first key is
  // still returned and the second is not tried.
  return payload.contains(key) ? payload.value(key) : payload.value(fallbackKey);
}

// The user's notification switch of a branch (absent: on).
QCoro::Task<bool> liveNotificationSwitch(qint64 userId, qint64 branchId) {
  const bool enabled = co_await BranchSettingsService::instance().getNotificationsEnabled(userId, branchId);
  co_return enabled;
}

// True only for a loaded state with a selection; any other state counts as not holding the branch.
bool liveHoldsSelectedBranch(const BranchState& state, qint64 branchId) {
  const auto* loaded = std::get_if<BranchLoaded>(&state);
  return loaded && loaded->selectedBranch && loaded->selectedBranch->id == branchId;
}

}  // namespace

LiveNotifications::LiveNotifications(QWidget& window, Providers& providers, AppRouter& router, QObject* parent)
    : QObject(parent), m_window(&window), m_providers(providers), m_router(&router) {
  // Without the service nothing is connected, so no banner is shown.
  if (!m_providers.contains<NotificationService>()) {
    return;
  }
  NotificationService& service = m_providers.read<NotificationService>();
  service.setSwitchCheck([](qint64 userId, qint64 branchId) { return liveNotificationSwitch(userId, branchId); });
  connect(&service, &NotificationService::bannerRequested, this,
          [this](const QString& title, const QString& message, const QJsonObject& payload) {
            // The banner's callback can run after this object is gone, so it tests the guard
            // before touching `this`.
            const AwaitGuard guard = m_awaits.guard();
            InAppNotification::show(m_window, title, message, [this, guard, payload] {
              if (guard) {
                detach(handleNotificationNavigation(payload),
                       QStringLiteral("LiveNotifications.handleNotificationNavigation"));
              }
            });
          });
}

QCoro::Task<> LiveNotifications::handleNotificationNavigation(QJsonObject payload) {
  try {
    // Failures end here as a warning, so a failed tap does not reach `detach` as a standard
    // exception.
    co_await navigate(std::move(payload));
  } catch (const std::exception& error) {
    qCWarning(lcNotification) << "Error handling notification tap:" << error.what();
  }
}

QCoro::Task<> LiveNotifications::navigate(QJsonObject payload) {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<qint64> branchId = NotificationService::integerOf(
      liveNotificationValue(payload, QStringLiteral("branchId"), QStringLiteral("branch_id")));
  if (branchId && m_providers.contains<StorageService>()) {
    const std::optional<qint64> current = co_await m_providers.read<StorageService>().getSelectedBranch();
    if (!guard) {
      co_return;
    }
    // An empty stored selection also differs from `branchId`, so it too leads to a switch.
    if (current != branchId && m_window && m_window->isVisible() && m_providers.contains<BranchBloc>()) {
      BranchBloc& branches = m_providers.read<BranchBloc>();
      // The bloc may already hold the branch although storage does not; selecting it again is then
      // skipped.
      if (!liveHoldsSelectedBranch(branches.state(), *branchId)) {
        branches.add(SelectBranch{*branchId});
        co_await waitForBranch(&branches, *branchId);
        if (!guard) {
          co_return;
        }
      }
    }
  }
  // Tested after the waits, since the window may have closed or been hidden meanwhile. Navigation
  // goes ahead even if the branch wait ran out.
  if (!m_router || !m_window || !m_window->isVisible()) {
    co_return;
  }
  const QJsonValue orderValue = liveNotificationValue(payload, QStringLiteral("orderId"), QStringLiteral("order_id"));
  if (!NotificationService::textOf(orderValue)) {
    m_router->push(QStringLiteral("/notifications"));
    co_return;
  }
  // A stand-in for the order until the editor loads it by its id.
  OrderModel placeholder;
  // An order value that has text but is no integer gives id 0.
  placeholder.id = NotificationService::integerOf(orderValue).value_or(0);
  placeholder.uuid = UuidUtil::generateV7();
  placeholder.status = OrderStatus::pending;
  placeholder.totalPrice = 0;
  placeholder.customerName = QStringLiteral("Loading...");
  placeholder.createdAt = Clock::current().now().toLocalTime().toString(Qt::ISODateWithMs);
  placeholder.branchId = branchId.value_or(0);
  placeholder.orderTypeId = 1;
  placeholder.orderType = OrderTypeModel{1, QString(), std::nullopt, std::nullopt, std::nullopt};
  m_router->push(QStringLiteral("/order-details"), placeholder);
}

QCoro::Task<> LiveNotifications::waitForBranch(BranchBloc* branches, qint64 branchId) {
  if (liveHoldsSelectedBranch(branches->state(), branchId)) {
    co_return;  // the choice took effect at once
  }
  // Whichever comes first: the branch becoming the selected one, or the end of the wait.
  std::unique_ptr<ClockTimer> limit = Clock::current().createTimer();
  ClockTimer* timer = limit.get();
  QPointer<BranchBloc> watched(branches);
  // The timer is the connection's context, so the connection ends when `limit` is destroyed on
  // return.
  connect(branches, &BlocBase::stateChanged, timer, [timer, watched, branchId] {
    if (watched && liveHoldsSelectedBranch(watched->state(), branchId) && timer->isActive()) {
      // Stopping first makes `isActive()` false, so a later state change cannot emit the signal
      // again. The manual `timeout` resumes the await below early.
      timer->stop();
      Q_EMIT timer->timeout();
    }
  });
  limit->start(kBranchWait, true);
  co_await qCoro(timer, &ClockTimer::timeout);
}

}  // namespace velto
