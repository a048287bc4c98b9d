#pragma once

#include "core/database/tables/orders.h"
#include "core/database/tables/sync_queue.h"
#include "core/services/sync_handlers/sync_graphql_client.h"
#include "models/order_model/order_creation.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>

#include <functional>
#include <optional>
#include <vector>

namespace velto {

// Turns one "ORDER" queue row into one mutation on the main endpoint, rebuilt from the order's
// current local rows, and records the server's answer in the order row.
class OrderSyncHandler {
 public:
  using UuidGenerator = std::function<QString()>;

  static const QString createOrderDocument;
  static const QString editOrderDocument;
  static const QString deleteOrderDocument;

  // `uuid` makes the creation key of a queued order stored without one; by default CreationKey::make.
  OrderSyncHandler(SyncGraphQLClient* client, UuidGenerator uuid = {});

  // A fresh creation key for a queued order stored without one.
  QString newCreationKey() const { return m_uuid(); }

  // What a row's mutation is built from: the order's current local rows.
  struct OrderRows {
    OrderCache order;
    std::vector<OrderItemCache> items;
  };
  // Whether `now` would send the same order as `sent` did.
  static bool sameContent(const OrderRows& sent, const OrderRows& now);
  // Reads them on the store's thread; nothing when the order is gone.
  static std::optional<OrderRows> readOrder(SQLite::Database& db, qint64 localId);

  // Records the server's answer in the order row; run on the store's thread. Empty: nothing to record.
  using Record = std::function<void(SQLite::Database&)>;
  // Sends the row's mutation, built from `rows` as read by readOrder(), and returns how to record the
  // answer; the caller runs it together with its own bookkeeping of the row. Throws when the work
  // is not done. A row without an order, or an edit of an order the server has not got, sends nothing.
  QCoro::Task<Record> send(SyncQueueItem item, std::optional<OrderRows> rows);

  // The creation the rows describe, under the key `uuid`.
  static OrderCreation creationOf(const OrderCache& order, const std::vector<OrderItemCache>& items,
                                  const QString& uuid);
  // The "input" variable of InternalCreateOrder: the same wire form as an order created online.
  static QJsonObject createInput(const OrderCache& order, const std::vector<OrderItemCache>& items,
                                 const QString& uuid);
  // The "input" variable of EditOrder.
  static QJsonObject updateInput(const OrderCache& order, const std::vector<OrderItemCache>& items);
  // "server_id" as a whole number; missing or not a number gives 0.
  static qint64 serverOrderId(const OrderCache& order);

 private:
  SyncGraphQLClient* m_client;
  UuidGenerator m_uuid;
};

}  // namespace velto
