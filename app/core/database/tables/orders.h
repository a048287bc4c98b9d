#pragma once

#include "core/database/table_spec.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace velto {

// One row of "orders": an order created offline or mirrored from the server's list.
struct OrderCache {
  qint64 id = 0;
  std::optional<QString> serverId;
  qint64 branchId = 0;
  qint64 orderTypeId = 0;
  QString customerName;
  std::optional<QString> description;
  std::optional<QString> duration;
  std::optional<QString> address;
  std::optional<QString> phoneNumber;
  std::optional<QString> tableIds;
  QString status;
  std::optional<QString> paymentStatus;
  double totalPrice = 0;
  qint64 itemCount = 0;
  QString storeName;
  std::optional<QString> remainingTimeRaw;
  QDateTime createdAt;  // local time, whole seconds
  std::optional<QString> updatedAt;
  qint64 userId = 0;
  bool isSynced = false;
  bool isDeleted = false;
  // The order's uuid for life: the server's, or the creation key of an order taken offline.
  std::optional<QString> uuid;
  // The e-mail given with an order taken offline, sent with its creation.
  std::optional<QString> userEmail;

  bool operator==(const OrderCache&) const = default;
  QJsonObject toJson() const;
  QString toString() const;
  // Reads the current row of a "SELECT * FROM orders" statement. A NULL in a NOT NULL column fails.
  static OrderCache read(SQLite::Statement& statement);
};

// One row of "order_items".
struct OrderItemCache {
  qint64 id = 0;
  qint64 localOrderId = 0;
  std::optional<qint64> serverId;
  qint64 productVariantPriceId = 0;
  qint64 quantity = 0;
  std::optional<QString> productName;
  std::optional<QString> variantName;
  std::optional<double> unitPrice;

  bool operator==(const OrderItemCache&) const = default;
  QJsonObject toJson() const;
  QString toString() const;
  static OrderItemCache read(SQLite::Statement& statement);
};

namespace OrdersCompanion {
// The insert form: the required values; every other column is absent until set.
db::Companion insert(qint64 branchId, qint64 orderTypeId, const QString& customerName, const QString& status,
                     double totalPrice, qint64 itemCount, const QString& storeName, const QDateTime& createdAt,
                     qint64 userId);
db::Companion empty();
}  // namespace OrdersCompanion

namespace OrderItemsCompanion {
// `localOrderId` may be 0 for a line prepared before its order row exists; insertOfflineOrder sets it.
db::Companion insert(qint64 localOrderId, qint64 productVariantPriceId, qint64 quantity);
}  // namespace OrderItemsCompanion

// Statements on the order tables. Each runs on the database thread (inside AppDatabase::run).
namespace order_tables {

std::optional<OrderCache> orderByLocalId(SQLite::Database& db, qint64 localId);
// The row an order id from the screens names: the row whose server id is that id first, and the row
// whose local id is that id only when that row has no server id (so a local id never shadows a
// server id of another order).
std::optional<OrderCache> orderForId(SQLite::Database& db, qint64 id);
// The order's lines in the store's order.
std::vector<OrderItemCache> itemsOf(SQLite::Database& db, qint64 localOrderId);

// Writes an order taken offline: the order row, its lines (each attached to the new row) and one
// "ORDER"/"CREATE" queue row, all or nothing (a savepoint, nested in the caller's transaction when
// there is one). The order's creation key is its "uuid" (set on `order`), which every attempt of the
// creation is sent with. Returns the new local order id. On the store's thread the statements are
// prepared once and reused.
qint64 insertOfflineOrder(SQLite::Database& db, const db::Companion& order, std::vector<db::Companion> lines);
// Of the orders `localIds`, those that have no creation key ("uuid"), in the given order.
QList<qint64> withoutCreationKey(SQLite::Database& db, const QList<qint64>& localIds);
// Gives an order without a creation key (stored before keys were kept) the key `key`; an order that
// has one keeps it. Returns the order's key as stored, empty when there is no such order.
QString keepCreationKey(SQLite::Database& db, qint64 localId, const QString& key);

// After a successful creation on the server: sets "server_id", and "is_synced" when the server now
// holds the row as it is (`synced`).
void markCreated(SQLite::Database& db, qint64 localId, const QString& serverId, bool synced = true);
// After a successful edit on the server: sets "is_synced" only.
void markSynced(SQLite::Database& db, qint64 localId);

// "3,x,0,5" -> 3, 5: pieces that are not whole numbers count as 0, and values of 0 or less are dropped.
QList<qint64> parseTableIds(const std::optional<QString>& stored);
QString joinTableIds(const QList<qint64>& ids);

}  // namespace order_tables

}  // namespace velto
