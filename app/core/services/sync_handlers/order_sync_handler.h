#pragma once

#include "core/database/tables/orders.h"
#include "core/database/tables/sync_queue.h"
#include "core/services/sync_handlers/sync_graphql_client.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>

#include <functional>
#include <vector>

namespace velto {

class AppDatabase;

// Turns one "ORDER" queue row into one mutation on the main endpoint, rebuilt from the order's
// current local rows, and records the server's answer in the order row.
class OrderSyncHandler {
 public:
  using UuidGenerator = std::function<QString()>;

  static const QString createOrderDocument;
  static const QString editOrderDocument;
  static const QString deleteOrderDocument;

  // `uuid` makes the idempotency key of a creation; by default UuidUtil::generateV7.
  OrderSyncHandler(AppDatabase* db, SyncGraphQLClient* client, UuidGenerator uuid = {});

  // A fresh idempotency key for a queued creation.
  QString newCreationKey() const { return m_uuid(); }

  // Completes when the row's work is done (the caller may delete the row); throws otherwise.
  QCoro::Task<> handleOrderSync(SyncQueueItem item);

  // The "input" variable of InternalCreateOrder.
  static QJsonObject createInput(const OrderCache& order, const std::vector<OrderItemCache>& items,
                                 const QString& uuid);
  // The "input" variable of EditOrder.
  static QJsonObject updateInput(const OrderCache& order, const std::vector<OrderItemCache>& items);
  // "server_id" as a whole number; missing or not a number gives 0.
  static qint64 serverOrderId(const OrderCache& order);

 private:
  AppDatabase* m_db;
  SyncGraphQLClient* m_client;
  UuidGenerator m_uuid;
};

}  // namespace velto
