#pragma once

#include "models/notification_model/notification_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

namespace velto {

class GraphQLService;

// The notification repository on the main endpoint: a branch's notifications, marking them read and
// the push-token heartbeat.
class NotificationRepo {
 public:
  static inline const QString kMarkAsReadFailed = QStringLiteral("Failed to mark notification as read");
  static const QString kHeartBeatDocument;
  static const QString kNotificationsDocument;
  static const QString kMarkAsReadDocument;
  static const QString kMarkAllAsReadDocument;
  // Only the first page is ever asked for.
  static constexpr int kPageSize = 100;

  explicit NotificationRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~NotificationRepo() = default;

  // The first page of the branch's notifications, in the server's order; empty when the answer
  // holds no list. A notification that cannot be read fails the whole call.
  virtual QCoro::Task<QList<NotificationModel>> getNotificationsByBranch(qint64 branchId);
  // The notification as the server has it after marking it read.
  virtual QCoro::Task<NotificationModel> markAsRead(qint64 id);
  // True when the answer carries a value for the operation, whatever it is.
  virtual QCoro::Task<bool> markAllAsRead(qint64 branchId);
  // Tells the server about the device's push token. Never fails: every failure is swallowed.
  virtual QCoro::Task<> sendHeartBeat(QString fcmToken);

 private:
  GraphQLService& m_graphql;
};

}  // namespace velto
