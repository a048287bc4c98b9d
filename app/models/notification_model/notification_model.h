#pragma once

#include "core/json/record.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// What a notification is about, by its wire string.
enum class NotificationType {
  orderPlaced,
  orderAccepted,
  orderPrepared,
  orderOutForDelivery,
  orderCompleted,
  orderCancelled,
  paymentConfirmed,
  feedbackReminder,
  promotion,
  orderDelayAlert,
  reservationRequest,
  newOrder,
  lowStockAlert,
  warning,
  systemUpdate,
  info,
  error,
  reminder,
  signupVerification,
  memberInvitation,
  passwordReset,
  memberResponse,
  unknown,
};

namespace notification_type {
// The wire string of a type ("order_placed").
QString wireString(NotificationType type);
// Trims, lower-cases and finds the type; `unknown` when no wire string matches.
NotificationType fromString(const QString& text);
// Whether a notification of this type is about one order (its reference id is the order's id).
bool isOrderNotification(NotificationType type);
}  // namespace notification_type

// One notification of the signed-in user in a branch.
struct NotificationModel {
  static inline const QString kRead = QStringLiteral("read");

  qint64 id = 0;
  QString title;
  QString notificationType;
  QString notificationStatus;
  QString notificationCategory;
  QString notificationSentType;
  QString message;
  bool alert = false;
  qint64 userId = 0;
  std::optional<qint64> referenceId;
  QDateTime createdAt;
  QDateTime updatedAt;

  // Fails with json::JsonTypeError when a required field is missing, null, of another kind, a number
  // out of range or a timestamp that does not parse. Integers are read truncated toward zero.
  // Timestamps are written as ISO-8601 (UTC with "Z").
  VELTO_RECORD(NotificationModel);

  NotificationType type() const { return notification_type::fromString(notificationType); }
  // Unread unless the status is exactly "read".
  bool isUnread() const { return notificationStatus != kRead; }
  bool isOrderNotification() const { return notification_type::isOrderNotification(type()); }
};

// Notifications in `list` whose status is not exactly "read".
int unreadCount(const QList<NotificationModel>& list);

}  // namespace velto
