/*
 * Reads a branch's notifications, marks them read and reports the push token, each as one GraphQL
 * operation. The methods differ in how they treat a poor answer: the list falls back to empty,
 * marking one notification hands kMarkAsReadFailed to the answer reader, marking all returns a
 * flag, and the heartbeat logs its failure and carries on. Nothing is kept between calls, so a
 * caller holding a list must update it itself after marking.
 */
#include "repositories/notification_repo/notification_repo.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/error_handler.h"
#include "repositories/graphql_answer.h"

#include <QJsonArray>

namespace velto {

const QString NotificationRepo::kHeartBeatDocument = QStringLiteral(R"(mutation HeartBeat($fcmToken: String!) {
  heartBeat(fcmToken: $fcmToken)
})");

const QString NotificationRepo::kNotificationsDocument =
    QStringLiteral(R"(query GetNotificationsByBranch($input: GetNotificationsByBranchInput!) {
  getNotificationsByBranch(input: $input) {
    notifications {
      id
      notificationStatus
      notificationCategory
      notificationType
      createdAt
      updatedAt
      message
      title
      alert
      notificationSentType
      userId
      referenceId
    }
    unreadCount
  }
})");

const QString NotificationRepo::kMarkAsReadDocument = QStringLiteral(R"(mutation MarkAsRead($input: MarkAsReadInput!) {
  markAsRead(input: $input) {
    id
    notificationStatus
    notificationCategory
    notificationType
    createdAt
    updatedAt
    message
    title
    alert
    notificationSentType
    userId
    referenceId
    branchId
  }
})");

const QString NotificationRepo::kMarkAllAsReadDocument =
    QStringLiteral(R"(mutation MarkAllAsRead($input: MarkAllAsReadInput!) {
  markAllAsRead(input: $input)
})");

// Asks for page 1 in descending order, so the server does the sorting and the elements are
// appended just as they arrive.
QCoro::Task<QList<NotificationModel>> NotificationRepo::getNotificationsByBranch(qint64 branchId) {
  const QJsonObject input{{QStringLiteral("branchId"), static_cast<double>(branchId)},
                          {QStringLiteral("page"), 1},
                          {QStringLiteral("perPage"), kPageSize},
                          {QStringLiteral("sortOrder"), QStringLiteral("desc")}};
  const QJsonObject variables{{QStringLiteral("input"), input}};
  const std::optional<QJsonObject> data = co_await m_graphql.query(kNotificationsDocument, variables);
  QList<NotificationModel> notifications;
  if (!data) {
    co_return notifications;
  }
  // toObject() gives an empty object for a missing or wrongly typed value, and value() on that
  // gives undefined. The chain therefore needs no checks of its own: the isArray() test below
  // catches a missing operation, a null one and a missing list alike.
  const QJsonValue list =
      data->value(QStringLiteral("getNotificationsByBranch")).toObject().value(QStringLiteral("notifications"));
  if (!list.isArray()) {
    co_return notifications;
  }
  const QJsonArray array = list.toArray();
  notifications.reserve(array.size());
  // An exception from readValue leaves the coroutine before co_return, so the caller never sees a
  // half-filled list.
  for (const QJsonValue& element : array) {
    notifications.append(json::readValue<NotificationModel>(element, QStringLiteral("notifications[]")));
  }
  co_return notifications;
}

QCoro::Task<NotificationModel> NotificationRepo::markAsRead(qint64 id) {
  const QJsonObject variables{{QStringLiteral("input"), QJsonObject{{QStringLiteral("id"), static_cast<double>(id)}}}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kMarkAsReadDocument, variables);
  co_return answerValue<NotificationModel>(data, QStringLiteral("markAsRead"), kMarkAsReadFailed);
}

QCoro::Task<bool> NotificationRepo::markAllAsRead(qint64 branchId) {
  const QJsonObject variables{
      {QStringLiteral("input"), QJsonObject{{QStringLiteral("branchId"), static_cast<double>(branchId)}}}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kMarkAllAsReadDocument, variables);
  if (!data) {
    co_return false;
  }
  const QJsonValue value = data->value(QStringLiteral("markAllAsRead"));
  // The value itself is not judged: {"markAllAsRead": false} gives true, while null or a missing
  // key gives false.
  co_return !value.isUndefined() && !value.isNull();
}

QCoro::Task<> NotificationRepo::sendHeartBeat(QString fcmToken) {
  const QJsonObject variables{{QStringLiteral("fcmToken"), fcmToken}};
  // The co_await must stay inside the try block, because a failure of the awaited task is rethrown
  // at that point.
  try {
    co_await m_graphql.mutate(kHeartBeatDocument, variables);
  } catch (const std::exception& error) {
    // The heartbeat is best effort: the next sign-in sends it again.
    qCInfo(lcNotification).noquote() << "the heartbeat was not sent:" << ErrorHandler::forLog(error);
  }
}

}  // namespace velto
