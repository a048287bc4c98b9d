#include "repositories/notification_repo/notification_repo.h"

#include "core/network/graphql_service.h"

namespace velto {

const QString NotificationRepo::kHeartBeatDocument = QStringLiteral(R"(mutation HeartBeat($fcmToken: String!) {
  heartBeat(fcmToken: $fcmToken)
})");

QCoro::Task<> NotificationRepo::sendHeartBeat(QString fcmToken) {
  const QJsonObject variables{{QStringLiteral("fcmToken"), fcmToken}};
  try {
    co_await m_graphql.mutate(kHeartBeatDocument, variables);
  } catch (...) {
    // The heartbeat is best effort: the next sign-in sends it again.
  }
}

}  // namespace velto
