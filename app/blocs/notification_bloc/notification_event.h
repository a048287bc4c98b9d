#pragma once

#include <QtGlobal>

#include <variant>

namespace velto {

// Load (or, for the branch already shown, refresh) the branch's notifications.
struct FetchNotifications {
  qint64 branchId = 0;
  bool operator==(const FetchNotifications&) const = default;
};

// Mark one notification read.
struct MarkAsRead {
  qint64 notificationId = 0;
  bool operator==(const MarkAsRead&) const = default;
};

// Mark every notification of the branch read, then refresh.
struct MarkAllAsRead {
  qint64 branchId = 0;
  bool operator==(const MarkAllAsRead&) const = default;
};

using NotificationEvent = std::variant<FetchNotifications, MarkAsRead, MarkAllAsRead>;

}  // namespace velto
