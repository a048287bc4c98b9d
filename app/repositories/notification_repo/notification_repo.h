#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

namespace velto {

class GraphQLService;

// The notification repository on the main endpoint. This part holds the push-token heartbeat.
class NotificationRepo {
 public:
  static const QString kHeartBeatDocument;

  explicit NotificationRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~NotificationRepo() = default;

  // Tells the server about the device's push token. Never fails: every failure is swallowed.
  virtual QCoro::Task<> sendHeartBeat(QString fcmToken);

 private:
  GraphQLService& m_graphql;
};

}  // namespace velto
