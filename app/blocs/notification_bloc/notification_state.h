/*
 * Models the notification list as one variant, so a list and its refresh flag exist only in the
 * loaded state.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/notification_model/notification_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using NotificationInitial = Marker<"NotificationState.initial">;
using NotificationLoading = Marker<"NotificationState.loading">;

struct NotificationLoaded {
  QList<NotificationModel> notifications;
  bool isRefreshing = false;

  bool operator==(const NotificationLoaded&) const = default;
  // A nullopt argument keeps the current value: copyWith(std::nullopt, true) marks a refresh and
  // leaves the list as it is. An empty list is a value, so it does replace the held one.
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

using NotificationError = MessageState<"NotificationState.error">;

using NotificationState = std::variant<NotificationInitial, NotificationLoading, NotificationLoaded, NotificationError>;

// The unread notifications of a loaded state; 0 in every other state.
int unreadCount(const NotificationState& state);

}  // namespace velto
