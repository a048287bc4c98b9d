#pragma once

#include "models/notification_model/notification_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

struct NotificationInitial {
  bool operator==(const NotificationInitial&) const = default;
};

struct NotificationLoading {
  bool operator==(const NotificationLoading&) const = default;
};

struct NotificationLoaded {
  QList<NotificationModel> notifications;
  bool isRefreshing = false;

  bool operator==(const NotificationLoaded&) const = default;
  NotificationLoaded copyWith(std::optional<QList<NotificationModel>> list, std::optional<bool> refreshing) const {
    NotificationLoaded copy = *this;
    if (list) {
      copy.notifications = std::move(*list);
    }
    if (refreshing) {
      copy.isRefreshing = *refreshing;
    }
    return copy;
  }
};

struct NotificationError {
  QString message;
  bool operator==(const NotificationError&) const = default;
};

using NotificationState = std::variant<NotificationInitial, NotificationLoading, NotificationLoaded, NotificationError>;

// The unread notifications of a loaded state; 0 in every other state.
int unreadCount(const NotificationState& state);

}  // namespace velto
