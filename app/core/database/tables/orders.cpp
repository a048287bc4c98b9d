/*
 * Stores and looks up orders that may exist locally before a server knows them.
 * `insertOfflineOrder` writes an order, its lines and a queue entry as one unit; `markCreated` and
 * `markSynced` later record how far the order has got. An order therefore has a local id from the
 * start and a server id, kept as text, only once one is recorded, and the lookups differ in which
 * of the two they accept. Creation time is held in whole seconds in the table but written as
 * milliseconds in JSON. The remaining helpers convert rows to JSON or text and table id lists to
 * and from comma-separated text.
 */
#include "core/database/tables/orders.h"

#include "core/database/schema.h"
#include "core/database/statement_values.h"
#include "core/database/tables/sync_queue.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QJsonValue>
#include <QStringList>

namespace velto {

namespace {

using db::optionalInt;
using db::optionalReal;
using db::optionalText;
using db::requiredBool;
using db::requiredInt;
using db::requiredReal;
using db::requiredText;

// An empty optional becomes an explicit JSON null, so the key is still present in the object.
QJsonValue jsonOrNull(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue jsonOrNull(const std::optional<qint64>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue jsonOrNull(const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

QString text(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }
QString text(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }
// Uses Qt's default of six significant digits, so 12345.67 prints as 12345.7. The text is for
// reading, not for restoring the value.
QString text(const std::optional<double>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }
// Takes part in overload resolution for plain numbers too: `text(id)` with a bare `qint64` would
// choose this one and print "true". That is why non-optional numbers go through `QString::number`
// in the `toString` methods.
QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

QString form(const char* name, const QStringList& fields) {
  return QString::fromLatin1(name) + QLatin1Char('(') + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

QJsonObject OrderCache::toJson() const {
  // `createdAt` is given in milliseconds, a thousand times the number in the `created_at` column,
  // while `updatedAt` is passed on as its stored text.
  return QJsonObject{{"id", id},
                     {"serverId", jsonOrNull(serverId)},
                     {"branchId", branchId},
                     {"orderTypeId", orderTypeId},
                     {"customerName", customerName},
                     {"description", jsonOrNull(description)},
                     {"duration", jsonOrNull(duration)},
                     {"address", jsonOrNull(address)},
                     {"phoneNumber", jsonOrNull(phoneNumber)},
                     {"tableIds", jsonOrNull(tableIds)},
                     {"status", status},
                     {"paymentStatus", jsonOrNull(paymentStatus)},
                     {"totalPrice", totalPrice},
                     {"itemCount", itemCount},
                     {"storeName", storeName},
                     {"remainingTimeRaw", jsonOrNull(remainingTimeRaw)},
                     {"createdAt", createdAt.toMSecsSinceEpoch()},
                     {"updatedAt", jsonOrNull(updatedAt)},
                     {"userId", userId},
                     {"isSynced", isSynced},
                     {"isDeleted", isDeleted},
                     {"uuid", jsonOrNull(uuid)},
                     {"userEmail", jsonOrNull(userEmail)}};
}

QString OrderCache::toString() const {
  return form("OrderCache", {"id: " + QString::number(id),
                             "serverId: " + text(serverId),
                             "branchId: " + QString::number(branchId),
                             "orderTypeId: " + QString::number(orderTypeId),
                             "customerName: " + customerName,
                             "description: " + text(description),
                             "duration: " + text(duration),
                             "address: " + text(address),
                             "phoneNumber: " + text(phoneNumber),
                             "tableIds: " + text(tableIds),
                             "status: " + status,
                             "paymentStatus: " + text(paymentStatus),
                             "totalPrice: " + QString::number(totalPrice),
                             "itemCount: " + QString::number(itemCount),
                             "storeName: " + storeName,
                             "remainingTimeRaw: " + text(remainingTimeRaw),
                             "createdAt: " + createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                             "updatedAt: " + text(updatedAt),
                             "userId: " + QString::number(userId),
                             "isSynced: " + text(isSynced),
                             "isDeleted: " + text(isDeleted),
                             "uuid: " + text(uuid),
                             "userEmail: " + text(userEmail)});
}

// Fills fields by name, so their order here is free. Columns read with a `required` helper must be
// part of the SELECT, which `SELECT *` in the queries below ensures.
OrderCache OrderCache::read(SQLite::Statement& s) {
  OrderCache row;
  row.id = requiredInt(s, "id");
  row.serverId = optionalText(s, "server_id");
  row.branchId = requiredInt(s, "branch_id");
  row.orderTypeId = requiredInt(s, "order_type_id");
  row.customerName = requiredText(s, "customer_name");
  row.description = optionalText(s, "description");
  row.duration = optionalText(s, "duration");
  row.address = optionalText(s, "address");
  row.phoneNumber = optionalText(s, "phone_number");
  row.tableIds = optionalText(s, "table_ids");
  row.status = requiredText(s, "status");
  row.paymentStatus = optionalText(s, "payment_status");
  row.totalPrice = requiredReal(s, "total_price");
  row.itemCount = requiredInt(s, "item_count");
  row.storeName = requiredText(s, "store_name");
  row.remainingTimeRaw = optionalText(s, "remaining_time_raw");
  // The column counts seconds, so an order read back has no milliseconds: one created at 10.750 s
  // returns as 10.000 s.
  row.createdAt = QDateTime::fromSecsSinceEpoch(requiredInt(s, "created_at"));
  row.updatedAt = optionalText(s, "updated_at");
  row.userId = requiredInt(s, "user_id");
  row.isSynced = requiredBool(s, "is_synced");
  row.isDeleted = requiredBool(s, "is_deleted");
  row.uuid = optionalText(s, "uuid");
  row.userEmail = optionalText(s, "user_email");
  return row;
}

QJsonObject OrderItemCache::toJson() const {
  return QJsonObject{{"id", id},
                     {"localOrderId", localOrderId},
                     {"serverId", jsonOrNull(serverId)},
                     {"productVariantPriceId", productVariantPriceId},
                     {"quantity", quantity},
                     {"productName", jsonOrNull(productName)},
                     {"variantName", jsonOrNull(variantName)},
                     {"unitPrice", jsonOrNull(unitPrice)}};
}

QString OrderItemCache::toString() const {
  return form(
      "OrderItemCache",
      {"id: " + QString::number(id), "localOrderId: " + QString::number(localOrderId), "serverId: " + text(serverId),
       "productVariantPriceId: " + QString::number(productVariantPriceId), "quantity: " + QString::number(quantity),
       "productName: " + text(productName), "variantName: " + text(variantName), "unitPrice: " + text(unitPrice)});
}

OrderItemCache OrderItemCache::read(SQLite::Statement& s) {
  OrderItemCache row;
  row.id = requiredInt(s, "id");
  row.localOrderId = requiredInt(s, "local_order_id");
  // An integer here, whereas the `server_id` of an order is text.
  row.serverId = optionalInt(s, "server_id");
  row.productVariantPriceId = requiredInt(s, "product_variant_price_id");
  row.quantity = requiredInt(s, "quantity");
  row.productName = optionalText(s, "product_name");
  row.variantName = optionalText(s, "variant_name");
  row.unitPrice = optionalReal(s, "unit_price");
  return row;
}

namespace OrdersCompanion {
// Starts with no columns set, for callers that write just a few of them.
db::Companion empty() { return db::Companion(db::ordersTable()); }

// Takes values for columns that `OrderCache::read` requires. `id`, `is_synced` and `is_deleted`
// are required there too but not set here, and optional columns such as `uuid` have to be added to
// the returned companion.
db::Companion insert(qint64 branchId, qint64 orderTypeId, const QString& customerName, const QString& status,
                     double totalPrice, qint64 itemCount, const QString& storeName, const QDateTime& createdAt,
                     qint64 userId) {
  db::Companion companion(db::ordersTable());
  companion.set(QStringLiteral("branch_id"), branchId)
      .set(QStringLiteral("order_type_id"), orderTypeId)
      .set(QStringLiteral("customer_name"), customerName)
      .set(QStringLiteral("status"), status)
      .set(QStringLiteral("total_price"), totalPrice)
      .set(QStringLiteral("item_count"), itemCount)
      .set(QStringLiteral("store_name"), storeName)
      .set(QStringLiteral("created_at"), static_cast<qint64>(createdAt.toSecsSinceEpoch()))
      .set(QStringLiteral("user_id"), userId);
  return companion;
}
}  // namespace OrdersCompanion

namespace OrderItemsCompanion {
// When the line goes through `insertOfflineOrder`, `local_order_id` is set again there, because
// the order's id is not known until it has been inserted.
db::Companion insert(qint64 localOrderId, qint64 productVariantPriceId, qint64 quantity) {
  db::Companion companion(db::orderItemsTable());
  companion.set(QStringLiteral("local_order_id"), localOrderId)
      .set(QStringLiteral("product_variant_price_id"), productVariantPriceId)
      .set(QStringLiteral("quantity"), quantity);
  return companion;
}
}  // namespace OrderItemsCompanion

namespace order_tables {

namespace {
// Steps the statement once, so parameters must be bound before the call and further matches are
// ignored.
std::optional<OrderCache> firstOrder(SQLite::Statement& statement) {
  if (statement.executeStep()) {
    return OrderCache::read(statement);
  }
  return std::nullopt;
}
}  // namespace

// Looks at the local id alone, whether or not the order has a server id. Use `orderForId` when the
// number may be either kind.
std::optional<OrderCache> orderByLocalId(SQLite::Database& db, qint64 localId) {
  SQLite::Statement statement(db, "SELECT * FROM orders WHERE id = ?");
  statement.bind(1, static_cast<int64_t>(localId));
  return firstOrder(statement);
}

// Local and server ids are separate number series and can collide, so the server id is tried
// first. For id 12, an order with server id "12" wins over the local order 12. If there is no such
// order and local order 12 already has server id "90", the result is empty, because that order is
// now known as 90.
std::optional<OrderCache> orderForId(SQLite::Database& db, qint64 id) {
  // If several rows share a server id the newest wins; `id DESC` settles ties, which can happen
  // because `created_at` has only second precision.
  SQLite::Statement byServer(db, "SELECT * FROM orders WHERE server_id = ? ORDER BY created_at DESC, id DESC LIMIT 1");
  // Bound as text, since `server_id` is stored as text.
  byServer.bind(1, QString::number(id).toStdString());
  if (auto row = firstOrder(byServer)) {
    return row;
  }
  SQLite::Statement byLocal(db, "SELECT * FROM orders WHERE id = ? AND (server_id IS NULL OR server_id = '')");
  byLocal.bind(1, static_cast<int64_t>(id));
  return firstOrder(byLocal);
}

// The query has no ORDER BY, so callers must not rely on the order of the lines. An unknown order
// gives an empty vector.
std::vector<OrderItemCache> itemsOf(SQLite::Database& db, qint64 localOrderId) {
  SQLite::Statement statement(db, "SELECT * FROM order_items WHERE local_order_id = ?");
  statement.bind(1, static_cast<int64_t>(localOrderId));
  std::vector<OrderItemCache> items;
  while (statement.executeStep()) {
    items.push_back(OrderItemCache::read(statement));
  }
  return items;
}

// `lines` is taken by value because each one is changed before it is inserted. Returns the local
// id of the new order, or rethrows after undoing everything: if the third line fails, the order
// and the first two lines are gone as well.
qint64 insertOfflineOrder(SQLite::Database& db, const db::Companion& order, std::vector<db::Companion> lines) {
  // A savepoint makes the three writes one unit also when the caller runs them outside a
  // transaction; inside one it nests.
  db::execCached(db, "SAVEPOINT offline_order");
  try {
    // Has to come first, as both the lines and the queue entry refer to this id.
    const qint64 localId = order.insert(db);
    for (db::Companion& line : lines) {
      line.set(QStringLiteral("local_order_id"), localId);
      line.insert(db);
    }
    // Written inside the same savepoint, so no order is stored without its queue entry and no
    // entry points to an order that was rolled back.
    SyncQueueCompanion::insert(QStringLiteral("ORDER"), localId, QStringLiteral("CREATE")).insert(db);
    // Outside a transaction this commits the writes; inside one they still depend on the caller's
    // commit.
    db::execCached(db, "RELEASE offline_order");
    return localId;
  } catch (...) {
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so the RELEASE after it is
    // needed to close it. Without that, a transaction would stay open on the connection.
    db.exec("ROLLBACK TO offline_order");
    db.exec("RELEASE offline_order");
    throw;
  }
}

// Returns the ids whose order exists but has no `uuid`, in the order given. Ids without an order
// are left out, and an id passed twice can appear twice.
QList<qint64> withoutCreationKey(SQLite::Database& db, const QList<qint64>& localIds) {
  SQLite::Statement statement(db, "SELECT 1 FROM orders WHERE id = ? AND (uuid IS NULL OR uuid = '')");
  QList<qint64> found;
  for (qint64 localId : localIds) {
    // The statement is reused for every id, and SQLite refuses new bindings on a statement that
    // has been stepped but not reset.
    statement.reset();
    statement.bind(1, static_cast<int64_t>(localId));
    if (statement.executeStep()) {
      found.append(localId);
    }
  }
  return found;
}

// The first key stored wins. If the order already has "a" and this is called with "b", "a" stays
// and is returned, so callers must go on with the returned key and not the one they passed. An
// empty string comes back if the order does not exist.
QString keepCreationKey(SQLite::Database& db, qint64 localId, const QString& key) {
  SQLite::Statement keep(db, "UPDATE orders SET uuid = ? WHERE id = ? AND (uuid IS NULL OR uuid = '')");
  keep.bind(1, key.toStdString());
  keep.bind(2, static_cast<int64_t>(localId));
  keep.exec();
  // Read back whether or not the update changed a row, as that is how an earlier key is found.
  SQLite::Statement read(db, "SELECT uuid FROM orders WHERE id = ?");
  read.bind(1, static_cast<int64_t>(localId));
  return read.executeStep() ? QString::fromStdString(read.getColumn(0).getString()) : QString();
}

// Sets the server id and the sync flag in one update. With `synced` false the order has a server
// id but still counts as unsynced until `markSynced`. With a non-empty server id, `orderForId` no
// longer finds the order by its local id. An unknown `localId` changes nothing and raises no
// error.
void markCreated(SQLite::Database& db, qint64 localId, const QString& serverId, bool synced) {
  SQLite::Statement statement(db, "UPDATE orders SET server_id = ?, is_synced = ? WHERE id = ?");
  statement.bind(1, serverId.toStdString());
  statement.bind(2, synced ? 1 : 0);
  statement.bind(3, static_cast<int64_t>(localId));
  statement.exec();
}

void markSynced(SQLite::Database& db, qint64 localId) {
  SQLite::Statement statement(db, "UPDATE orders SET is_synced = 1 WHERE id = ?");
  statement.bind(1, static_cast<int64_t>(localId));
  statement.exec();
}

// Keeps order and duplicates but skips pieces that are not positive numbers: "3,,x,-1,7" gives 3
// and 7. A missing or empty text gives an empty list.
QList<qint64> parseTableIds(const std::optional<QString>& stored) {
  QList<qint64> ids;
  if (!stored) {
    return ids;
  }
  for (const QString& piece : stored->split(QLatin1Char(','))) {
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    // `ok` filters out empty and non-numeric pieces, for which the conversion returns 0; the
    // second test also drops a literal 0 and negative ids.
    if (ok && value > 0) {
      ids << value;
    }
  }
  return ids;
}

// The counterpart of `parseTableIds`: 3 and 7 become "3,7", and positive ids survive the round
// trip. An empty list gives an empty string, which parses back to an empty list.
QString joinTableIds(const QList<qint64>& ids) {
  QStringList pieces;
  for (qint64 id : ids) {
    pieces << QString::number(id);
  }
  return pieces.join(QLatin1Char(','));
}

}  // namespace order_tables

}  // namespace velto
