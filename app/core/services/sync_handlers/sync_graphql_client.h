#pragma once

#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

// What the sync queue needs of the GraphQL client: one mutation at a time on the main (or billing)
// endpoint. GraphQLService implements it (or is adapted to it) when it is wired at start-up.
class SyncGraphQLClient {
 public:
  virtual ~SyncGraphQLClient() = default;
  // Sends `document` with `variables` (network only) and returns the reply's "data" object. A
  // network failure, a time-out or an error in the reply is thrown as an exception whose message is
  // the user-facing sentence or the server's first error message.
  virtual QCoro::Task<QJsonObject> mutate(QString document, QJsonObject variables, bool useBillingUrl) = 0;
};

}  // namespace velto
