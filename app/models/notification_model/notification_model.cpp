/*
 * Reads and writes a user's notifications and classifies their types. The record keeps the type as
 * the server's text; type() looks it up through fromString on each call, and isOrderNotification()
 * builds on that lookup. A type the table does not know therefore does not fail the read, and its
 * text survives being written back. Timestamps that carry a zone are brought to UTC on both
 * reading and writing.
 */
#include "models/notification_model/notification_model.h"

#include "models/inventory/inventory_fields.h"
#include "models/order_model/date_time_field.h"

#include <QTimeZone>

#include <array>
#include <utility>

namespace velto {

namespace {

using json::required;
using json::truncOptional;
using json::truncRequired;

// Searched in both directions, by wireString and by fromString. Wire strings must be lower-case,
// since fromString lower-cases its input before comparing. The stated size has to match the
// entries: too small does not compile, too large leaves trailing pairs with a null string.
constexpr std::array<std::pair<NotificationType, const char*>, 23> kNotificationWireStrings{{
    {NotificationType::orderPlaced, "order_placed"},
    {NotificationType::orderAccepted, "order_accepted"},
    {NotificationType::orderPrepared, "order_prepared"},
    {NotificationType::orderOutForDelivery, "order_out_for_delivery"},
    {NotificationType::orderCompleted, "order_completed"},
    {NotificationType::orderCancelled, "order_cancelled"},
    {NotificationType::paymentConfirmed, "payment_confirmed"},
    {NotificationType::feedbackReminder, "feedback_reminder"},
    {NotificationType::promotion, "promotion"},
    {NotificationType::orderDelayAlert, "order_delay_alert"},
    {NotificationType::reservationRequest, "reservation_request"},
    {NotificationType::newOrder, "new_order"},
    {NotificationType::lowStockAlert, "low_stock_alert"},
    {NotificationType::warning, "warning"},
    {NotificationType::systemUpdate, "system_update"},
    {NotificationType::info, "info"},
    {NotificationType::error, "error"},
    {NotificationType::reminder, "reminder"},
    {NotificationType::signupVerification, "signup_verification"},
    {NotificationType::memberInvitation, "member_invitation"},
    {NotificationType::passwordReset, "password_reset"},
    {NotificationType::memberResponse, "member_response"},
    {NotificationType::unknown, "unknown"},
}};

// referenceId is the one key that may be absent, so even an order notification can come without
// its order's id.
const auto kNotificationFields = std::make_tuple(
    truncRequired("id", &NotificationModel::id), required("title", &NotificationModel::title),
    required("notificationType", &NotificationModel::notificationType),
    required("notificationStatus", &NotificationModel::notificationStatus),
    required("notificationCategory", &NotificationModel::notificationCategory),
    required("notificationSentType", &NotificationModel::notificationSentType),
    required("message", &NotificationModel::message), required("alert", &NotificationModel::alert),
    truncRequired("userId", &NotificationModel::userId), truncOptional("referenceId", &NotificationModel::referenceId),
    required("createdAt", &NotificationModel::createdAt), required("updatedAt", &NotificationModel::updatedAt));

// A time with a zone designator is an instant: it is kept in UTC. One without stays local.
QDateTime notificationInstant(const QDateTime& value) {
  // "2024-05-01T10:00:00+05:00" becomes 05:00 UTC. A local time is left alone because converting
  // it would turn a text without a zone into one with "Z" when written.
  return value.timeSpec() == Qt::LocalTime ? value : value.toUTC();
}

}  // namespace

namespace notification_type {

QString wireString(NotificationType type) {
  for (const auto& [value, wire] : kNotificationWireStrings) {
    if (value == type) {
      return QString::fromLatin1(wire);
    }
  }
  // Reached only for a value without a table entry, such as a newly added enumerator.
  return QStringLiteral("unknown");
}

NotificationType fromString(const QString& text) {
  // " Order_Placed " becomes "order_placed" and matches.
  const QString wanted = text.trimmed().toLower();
  for (const auto& [value, wire] : kNotificationWireStrings) {
    if (wanted == QLatin1String(wire)) {
      return value;
    }
  }
  // Empty and unrecognised texts end here, as does the literal "unknown" in effect, since its own
  // entry gives the same value.
  return NotificationType::unknown;
}

bool isOrderNotification(NotificationType type) {
  switch (type) {
    case NotificationType::orderPlaced:
    case NotificationType::orderAccepted:
    case NotificationType::orderPrepared:
    case NotificationType::orderOutForDelivery:
    case NotificationType::orderCompleted:
    case NotificationType::orderCancelled:
    case NotificationType::paymentConfirmed:
    case NotificationType::orderDelayAlert:
    case NotificationType::newOrder:
      return true;
    // A new enumerator lands here and counts as not about an order until it is listed above;
    // `unknown` does too.
    default:
      return false;
  }
}

}  // namespace notification_type

NotificationModel NotificationModel::fromJson(const QJsonObject& json) {
  // A record that does not read throws here, before the timestamps are touched.
  NotificationModel model = json::readRecord<NotificationModel>("NotificationModel", json, kNotificationFields);
  model.createdAt = notificationInstant(model.createdAt);
  model.updatedAt = notificationInstant(model.updatedAt);
  return model;
}

QJsonObject NotificationModel::toJson() const {
  // Works on a copy because the times may have been assigned after reading, with an offset still
  // on them, and this const method must not change the model.
  NotificationModel written = *this;
  written.createdAt = notificationInstant(createdAt);
  written.updatedAt = notificationInstant(updatedAt);
  return json::writeRecord(written, kNotificationFields);
}

QString NotificationModel::toString() const {
  return json::recordText("NotificationModel", *this, kNotificationFields);
}

int unreadCount(const QList<NotificationModel>& list) {
  int count = 0;
  for (const NotificationModel& notification : list) {
    // The status test is case-sensitive, so "Read" still counts as unread.
    if (notification.isUnread()) {
      ++count;
    }
  }
  return count;
}

}  // namespace velto
