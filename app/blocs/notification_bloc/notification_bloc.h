#pragma once

#include "blocs/notification_bloc/notification_event.h"
#include "blocs/notification_bloc/notification_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class NotificationRepo;

// The notification list of one branch, application-wide; the app-bar bell counts its unread ones.
class NotificationBloc : public Bloc<NotificationEvent, NotificationState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch notifications");

  explicit NotificationBloc(NotificationRepo& repo, QObject* parent = nullptr);

  // Forgets the branch last fetched, so the next fetch shows the loading state (at sign-out).
  void clearLastBranchId() { m_lastBranchId.reset(); }
  std::optional<qint64> lastBranchId() const { return m_lastBranchId; }
  int unreadCount() const { return velto::unreadCount(state()); }

 private:
  QCoro::Task<> onFetch(FetchNotifications event);
  QCoro::Task<> onMarkAsRead(MarkAsRead event);
  QCoro::Task<> onMarkAllAsRead(MarkAllAsRead event);

  NotificationRepo& m_repo;
  std::optional<qint64> m_lastBranchId;
  AwaitScope m_awaits;
};

}  // namespace velto
