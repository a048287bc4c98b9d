/*
 * Keeps the local SQLite copy of orders: server lists and details are written into orders and
 * order_items, and stored rows are read back as list and detail models. Two columns steer the
 * work: server_id, empty until the server's id is known, and is_synced, 0 while a row holds
 * changes not yet sent. Merging and line replacement pass over unsynced rows, so local edits
 * survive a refresh. To callers one number names an order: the server id when positive, the
 * negated local id otherwise. Local edits and cancellations change the row first and may then add
 * an entry to the sync queue.
 */
#include "repositories/order_repo/order_cache.h"

#include "core/database/schema.h"
#include "core/database/statement_values.h"
#include "core/database/tables/sync_queue.h"
#include "core/json/json_fields.h"
#include "core/utils/money.h"
#include "models/order_model/date_time_field.h"
#include "models/order_model/order_mapper.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace velto::order_cache {

namespace {

// Builds the inside of an SQL IN list with one mark per value, so that values are bound and not
// written into the statement: 3 gives "?,?,?". The callers here leave early when they have no ids,
// so an empty list is not built.
std::string placeholders(qsizetype count) {
  QStringList marks;
  for (qsizetype i = 0; i < count; ++i) {
    marks << QStringLiteral("?");
  }
  return marks.join(QLatin1Char(',')).toStdString();
}

// Turns a JSON scalar into text, since the same field may come as a string or a number: "42" and
// 42 both give "42". Null, a missing value, an array or an object gives the fallback. An empty
// string is a string and is returned as it is, not replaced by the fallback.
QString jsonText(const QJsonValue& value, const QString& fallback) {
  if (value.isString()) {
    return value.toString();
  }
  if (value.isDouble()) {
    // Whole numbers inside the 64-bit range print without a fraction; anything else as a double.
    const std::optional<qint64> whole = json::wholeNumber<qint64>(value);
    return whole ? QString::number(*whole) : QString::number(value.toDouble());
  }
  if (value.isBool()) {
    return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  }
  return fallback;
}

// Reads a whole number from a JSON number or from text with spaces around it: " 12 " gives 12,
// while "12.5", "abc" and null give none. Callers can thus tell an absent number from 0.
std::optional<qint64> jsonInt(const QJsonValue& value) {
  if (value.isDouble()) {
    return json::truncatedNumber<qint64>(value);
  }
  if (value.isString()) {
    bool ok = false;
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
    if (ok) {
      return parsed;
    }
  }
  return std::nullopt;
}

// Writes the lines under the given local order, whatever localOrderId the line structs themselves
// hold. It only adds, so a caller that replaces lines must run deleteLines first.
void insertLines(SQLite::Database& db, qint64 localOrderId, const std::vector<OrderItemCache>& lines) {
  SQLite::Statement insert(db,
                           "INSERT INTO order_items (local_order_id, server_id, product_variant_price_id, quantity, "
                           "product_name, variant_name, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (const OrderItemCache& line : lines) {
    // The statement is prepared once and used for each line. SQLite refuses new bindings on a
    // statement that has run and was not reset, and clearing the old ones keeps a value of the
    // previous line from carrying over.
    insert.reset();
    insert.clearBindings();
    insert.bind(1, static_cast<int64_t>(localOrderId));
    db::bindValue(insert, 2, db::nullableInt(line.serverId));
    insert.bind(3, static_cast<int64_t>(line.productVariantPriceId));
    insert.bind(4, static_cast<int64_t>(line.quantity));
    db::bindValue(insert, 5, db::nullableText(line.productName));
    db::bindValue(insert, 6, db::nullableText(line.variantName));
    db::bindValue(insert, 7, db::nullableReal(line.unitPrice));
    insert.exec();
  }
}

void deleteLines(SQLite::Database& db, qint64 localOrderId) {
  SQLite::Statement remove(db, "DELETE FROM order_items WHERE local_order_id = ?");
  remove.bind(1, static_cast<int64_t>(localOrderId));
  remove.exec();
}

// Lines of a server list element (the element's "items").
std::vector<OrderItemCache> linesFromServer(SQLite::Database& db, const QJsonArray& items) {
  std::vector<OrderItemCache> lines;
  for (const QJsonValue& value : items) {
    if (!value.isObject()) {
      continue;
    }
    const QJsonObject item = value.toObject();
    const QJsonObject details = item.value(QStringLiteral("productDetails")).toObject();
    const QJsonObject pricing = details.value(QStringLiteral("pricing")).toObject();
    const QJsonObject variant = details.value(QStringLiteral("variant")).toObject();
    // The id on the line itself comes first, then the one in the embedded pricing. A line with
    // neither is dropped, because product_variant_price_id is what ties a stored line to the
    // catalogue.
    std::optional<qint64> pricingId = jsonInt(item.value(QStringLiteral("productVariantPriceId")));
    if (!pricingId) {
      pricingId = jsonInt(pricing.value(QStringLiteral("id")));
    }
    if (!pricingId) {
      continue;
    }
    OrderItemCache line;
    line.serverId = jsonInt(item.value(QStringLiteral("id")));
    line.productVariantPriceId = *pricingId;
    // A missing or unreadable quantity counts as one piece.
    line.quantity = jsonInt(item.value(QStringLiteral("quantity"))).value_or(1);
    // The server's own price and names are used only when both pricing and variant are embedded as
    // objects; otherwise all three values come from the local catalogue. On the embedded path the
    // product name stays unset, and detailFromCache then lists the line under "Items".
    if (details.contains(QStringLiteral("pricing")) && details.value(QStringLiteral("pricing")).isObject() &&
        details.value(QStringLiteral("variant")).isObject()) {
      line.unitPrice = pricing.value(QStringLiteral("price")).toDouble(0);
      QString name = jsonText(variant.value(QStringLiteral("name")), QString());
      const QString pricingName = jsonText(pricing.value(QStringLiteral("name")), QString());
      // The stored name joins both parts: variant "Large" with pricing "Full" becomes "Large -
      // Full", and without a pricing name it stays "Large".
      if (!pricingName.isEmpty()) {
        name += QStringLiteral(" - ") + pricingName;
      }
      line.variantName = name;
    } else {
      const LineValues values = lineFromCatalogue(db, *pricingId, line.quantity);
      line.unitPrice = values.unitPrice;
      line.variantName = values.variantName;
      line.productName = values.productName;
    }
    lines.push_back(line);
  }
  return lines;
}

// The condition is pasted into the SQL text and may also carry an ORDER BY, so it must be built
// from fixed text and placeholders. The values are bound in order to its question marks.
std::vector<OrderCache> ordersWhere(SQLite::Database& db, const std::string& where,
                                    const std::vector<db::SqlValue>& values) {
  SQLite::Statement select(db, "SELECT * FROM orders WHERE " + where);
  db::bindAll(select, values);
  std::vector<OrderCache> rows;
  while (select.executeStep()) {
    rows.push_back(OrderCache::read(select));
  }
  return rows;
}

// Looks up all names with one query. An id without a row is simply absent from the result, so
// callers supply a fallback name when they read it.
QHash<qint64, QString> orderTypeNames(SQLite::Database& db, const QSet<qint64>& ids) {
  QHash<qint64, QString> names;
  if (ids.isEmpty()) {
    return names;
  }
  SQLite::Statement select(db, "SELECT id, name FROM order_types WHERE id IN (" + placeholders(ids.size()) + ")");
  // SQLite numbers its parameters from 1. The set's iteration order does not matter, since IN does
  // not depend on the order of its values.
  int index = 1;
  for (qint64 id : ids) {
    select.bind(index++, static_cast<int64_t>(id));
  }
  while (select.executeStep()) {
    names.insert(select.getColumn(0).getInt64(), QString::fromStdString(select.getColumn(1).getString()));
  }
  return names;
}

// What the order models need of a booked table; capacity is empty when the row has none.
struct Table {
  QString name;
  std::optional<qint64> capacity;
};

QHash<qint64, Table> tables(SQLite::Database& db, const QSet<qint64>& ids) {
  QHash<qint64, Table> found;
  if (ids.isEmpty()) {
    return found;
  }
  SQLite::Statement select(db,
                           "SELECT id, name, capacity FROM properties WHERE id IN (" + placeholders(ids.size()) + ")");
  int index = 1;
  for (qint64 id : ids) {
    select.bind(index++, static_cast<int64_t>(id));
  }
  while (select.executeStep()) {
    // The NULL check keeps an unknown capacity apart from 0, because reading a NULL column as an
    // integer gives 0.
    SQLite::Column capacity = select.getColumn(2);
    found.insert(select.getColumn(0).getInt64(),
                 Table{QString::fromStdString(select.getColumn(1).getString()),
                       capacity.isNull() ? std::nullopt : std::optional<qint64>(capacity.getInt64())});
  }
  return found;
}

// A table not in the local store still gets a readable label: id 7 becomes "Table 7".
QString tableName(const QHash<qint64, Table>& known, qint64 id) {
  auto it = known.constFind(id);
  return it != known.cend() ? it->name : QStringLiteral("Table %1").arg(id);
}

qint64 lineRecordId(const OrderItemCache& line) {
  return line.serverId && *line.serverId > 0 ? *line.serverId : -line.id;
}

// Converting to UTC first makes the text end in "Z", so a reader does not depend on the terminal's
// time zone.
QString utcText(const QDateTime& value) { return value.toUTC().toString(Qt::ISODateWithMs); }

// The queue entry names the order by its local id and passes none of the changed values, so the
// order row must already hold them.
void queueUpdate(SQLite::Database& db, qint64 localId) {
  SyncQueueCompanion::insert(QStringLiteral("ORDER"), localId, QStringLiteral("UPDATE")).insert(db);
}

}  // namespace

// Each user of the terminal mirrors the catalogue: the row written last holds the newest price.
LineValues lineFromCatalogue(SQLite::Database& db, qint64 pricingId, qint64 quantity) {
  // Follows pricing to variant to product and returns at the first missing link with what it has
  // so far. An unknown pricing id gives just the id and quantity; a pricing without its variant
  // adds the price; a variant without its product adds the variant name too.
  LineValues values;
  values.pricingId = pricingId;
  values.quantity = quantity;
  SQLite::Statement pricing(
      db, "SELECT variant_id, name, price FROM variant_pricings WHERE id = ? ORDER BY rowid DESC LIMIT 1");
  pricing.bind(1, static_cast<int64_t>(pricingId));
  if (!pricing.executeStep()) {
    return values;
  }
  SQLite::Column variantId = pricing.getColumn(0);
  const QString pricingName = QString::fromStdString(pricing.getColumn(1).getString());
  // A NULL price becomes 0 here, so a pricing row that was found yields a usable number.
  values.unitPrice = pricing.getColumn(2).isNull() ? 0 : pricing.getColumn(2).getDouble();
  if (variantId.isNull()) {
    return values;
  }
  SQLite::Statement variant(db,
                            "SELECT product_id, name FROM product_variants WHERE id = ? ORDER BY rowid DESC LIMIT 1");
  variant.bind(1, variantId.getInt64());
  if (!variant.executeStep()) {
    return values;
  }
  values.variantName = QString::fromStdString(variant.getColumn(1).getString()) + QStringLiteral(" - ") + pricingName;
  if (variant.getColumn(0).isNull()) {
    return values;
  }
  SQLite::Statement product(db, "SELECT name FROM products WHERE id = ? ORDER BY rowid DESC LIMIT 1");
  product.bind(1, variant.getColumn(0).getInt64());
  if (product.executeStep() && !product.getColumn(0).isNull()) {
    values.productName = QString::fromStdString(product.getColumn(0).getString());
  }
  return values;
}

// server_id is stored as text, and only a positive whole number counts: "42" gives 42, while NULL,
// an empty text, "abc" and "0" give none.
std::optional<qint64> serverIdOf(const OrderCache& row) {
  if (!row.serverId || row.serverId->isEmpty()) {
    return std::nullopt;
  }
  bool ok = false;
  const qint64 id = row.serverId->toLongLong(&ok);
  return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// Makes the number by which callers know an order: a row with server id "42" gives 42, and local
// row 7 without one gives -7. rowForRecordId is the way back, so the two must agree on the sign.
qint64 recordIdOf(const OrderCache& row) { return serverIdOf(row).value_or(-row.id); }

std::optional<OrderCache> rowForRecordId(SQLite::Database& db, qint64 recordId) {
  if (recordId < 0) {
    // The local row only (also once it has reached the server: it is still the same order).
    std::vector<OrderCache> rows = ordersWhere(db, "id = ?", {db::SqlValue(-recordId)});
    return rows.empty() ? std::nullopt : std::optional<OrderCache>(rows.front());
  }
  // Zero is neither a server id nor a negated local id, so it names no order.
  if (recordId == 0) {
    return std::nullopt;
  }
  // Of several rows of one server id, the one with local changes, else the newest.
  std::vector<OrderCache> rows = ordersWhere(db, "server_id = ? ORDER BY is_synced ASC, created_at DESC, id DESC",
                                             {db::SqlValue(QString::number(recordId))});
  // is_synced is 0 for a row with unsent changes, so the ascending sort has put such a row at the
  // front.
  return rows.empty() ? std::nullopt : std::optional<OrderCache>(rows.front());
}

// Merges a server list in three steps: load the stored rows for the listed ids, load the rows
// still waiting for a server id, then insert, adopt or update per element. Stored orders that are
// not in the list are left alone. No transaction is opened here, so whether a merge is written as
// a whole or in part is decided by the caller.
MergeResult mergeServerList(SQLite::Database& db, qint64 branchId, qint64 userId, const QJsonArray& list,
                            const QDateTime& now) {
  MergeResult result;
  QStringList ids;
  // Collecting the ids first lets one query fetch the stored rows, instead of one query per
  // element. The test for a usable id matches the one in the main loop below.
  for (const QJsonValue& value : list) {
    const QJsonValue id = value.toObject().value(QStringLiteral("id"));
    if (value.isObject() && !id.isUndefined() && !id.isNull()) {
      ids << jsonText(id, QString());
    }
  }
  // The value is a list because several local rows can share one server id; each of them is
  // handled below.
  QHash<QString, std::vector<OrderCache>> existing;
  if (!ids.isEmpty()) {
    std::vector<db::SqlValue> values;
    for (const QString& id : ids) {
      values.emplace_back(id);
    }
    for (OrderCache& row : ordersWhere(db, "server_id IN (" + placeholders(ids.size()) + ")", values)) {
      // Reading serverId without a check holds because a NULL server_id never matches an IN
      // condition.
      existing[*row.serverId].push_back(row);
    }
  }

  // Rows whose creation may have reached the server though no answer said so (taken offline, not
  // yet known by a server id): the server's copy is recognised by its uuid, the row's creation key.
  QHash<QString, OrderCache> awaitingCreation;
  for (OrderCache& row :
       ordersWhere(db, "server_id IS NULL AND uuid IS NOT NULL AND branch_id = ?", {db::SqlValue(branchId)})) {
    awaitingCreation.insert(*row.uuid, row);
  }
  // The condition on NULL keeps this statement from overwriting a server id that a row already
  // has.
  SQLite::Statement adopt(db, "UPDATE orders SET server_id = ? WHERE id = ? AND server_id IS NULL");

  // COALESCE keeps the stored uuid when the element has none. The local id, branch, order type,
  // creation time, user and is_synced are not in the list, so an update leaves them as they were.
  SQLite::Statement update(db,
                           "UPDATE orders SET status = ?, customer_name = ?, description = ?, duration = ?, "
                           "address = ?, phone_number = ?, table_ids = ?, total_price = ?, item_count = ?, "
                           "remaining_time_raw = ?, payment_status = ?, store_name = ?, updated_at = ?, "
                           "uuid = COALESCE(?, uuid) WHERE id = ?");
  for (const QJsonValue& value : list) {
    if (!value.isObject()) {
      continue;
    }
    const QJsonObject element = value.toObject();
    const QJsonValue idValue = element.value(QStringLiteral("id"));
    if (idValue.isUndefined() || idValue.isNull()) {
      continue;
    }
    const QString serverId = jsonText(idValue, QString());
    // These fallbacks stand in for missing or null fields; a field sent as an empty text is stored
    // empty.
    const QString status = jsonText(element.value(QStringLiteral("status")), QStringLiteral("pending"));
    const QString customer = jsonText(element.value(QStringLiteral("customerName")), QStringLiteral("Customer"));
    const QString description = jsonText(element.value(QStringLiteral("description")), QString());
    const QString address = jsonText(element.value(QStringLiteral("address")), QString());
    const QString phone = jsonText(element.value(QStringLiteral("phoneNumber")), QString());
    const QString duration = jsonText(element.value(QStringLiteral("duration")), QString());
    const QJsonValue typeId = element.value(QStringLiteral("orderType")).toObject().value(QStringLiteral("id"));
    const qint64 orderTypeId = json::wholeNumber<qint64>(typeId).value_or(0);
    QStringList tableIds;
    // The ids are gathered for a comma-separated column, so tables 3 and 5 are stored as "3,5",
    // which the readers split again with OrderMapper::parseCsvIds.
    for (const QJsonValue& property : element.value(QStringLiteral("bookingDetails"))
                                          .toObject()
                                          .value(QStringLiteral("bookedProperties"))
                                          .toArray()) {
      const QString id = jsonText(property.toObject().value(QStringLiteral("id")), QString());
      if (!id.isEmpty()) {
        tableIds << id;
      }
    }
    const qint64 itemCount = OrderMapper::extractItemCount(element);
    const QJsonValue total = element.value(QStringLiteral("totalPrice"));
    const double totalPrice = total.isDouble() ? total.toDouble() : 0;
    const QString remaining = jsonText(element.value(QStringLiteral("remaningTime")), QString());
    const QString paymentStatus = jsonText(element.value(QStringLiteral("paymentStatus")), QStringLiteral("pending"));
    const std::optional<QDateTime> created = parseOrderDateTime(element.value(QStringLiteral("createdAt")).toString());
    const QString updatedAt = jsonText(element.value(QStringLiteral("updatedAt")), QString());
    const QString storeName = jsonText(element.value(QStringLiteral("branch")).toObject().value(QStringLiteral("name")),
                                       QStringLiteral("Store"));
    const QJsonValue items = element.value(QStringLiteral("items"));
    // An element without lines is taken as saying nothing about them, so the stored lines stay.
    // Dropping this test would empty orders whose list entry leaves the items out.
    const bool hasLines = items.isArray() && !items.toArray().isEmpty();

    const QString uuid = jsonText(element.value(QStringLiteral("uuid")), QString());
    std::vector<qint64> refreshLinesOf;
    auto found = existing.constFind(serverId);
    // An order created offline whose answer was lost comes back here under an id no row knows.
    // Matching by uuid gives the waiting row that id, so no second copy is inserted. take()
    // removes the row from the waiting map, so it can be adopted once.
    if (found == existing.cend() && !uuid.isEmpty() && awaitingCreation.contains(uuid)) {
      OrderCache row = awaitingCreation.take(uuid);
      adopt.reset();
      adopt.bind(1, serverId.toStdString());
      adopt.bind(2, static_cast<int64_t>(row.id));
      adopt.exec();
      row.serverId = serverId;
      // Placing the adopted row among the existing ones sends it through the branch for known rows
      // below, where its unsent changes are kept if it is still unsynced.
      found = existing.insert(serverId, {row});
    }
    if (found == existing.cend()) {
      // When createdAt cannot be read, the time of the merge takes its place, so the row always
      // has a creation time for readToday to filter and sort by.
      db::Companion row = OrdersCompanion::insert(branchId, orderTypeId, customer, status, totalPrice, itemCount,
                                                  storeName, created.value_or(now), userId);
      row.set(QStringLiteral("server_id"), serverId)
          .set(QStringLiteral("description"), description)
          .set(QStringLiteral("duration"), duration)
          .set(QStringLiteral("address"), address)
          .set(QStringLiteral("phone_number"), phone)
          .set(QStringLiteral("table_ids"), tableIds.join(QLatin1Char(',')))
          .set(QStringLiteral("payment_status"), paymentStatus)
          .set(QStringLiteral("remaining_time_raw"), remaining)
          .set(QStringLiteral("updated_at"), updatedAt)
          .set(QStringLiteral("uuid"), uuid.isEmpty() ? db::SqlValue() : db::SqlValue(uuid))
          .set(QStringLiteral("is_synced"), qint64(1));
      refreshLinesOf.push_back(row.insert(db));
      ++result.inserted;
    } else {
      for (const OrderCache& row : *found) {
        if (!row.isSynced) {
          // Local changes not yet sent: the row keeps them, and its lines.
          ++result.keptUnsynced;
          // Skipping here also keeps the row out of refreshLinesOf, so neither its fields nor its
          // lines are replaced.
          continue;
        }
        update.reset();
        update.clearBindings();
        update.bind(1, status.toStdString());
        update.bind(2, customer.toStdString());
        update.bind(3, description.toStdString());
        update.bind(4, duration.toStdString());
        update.bind(5, address.toStdString());
        update.bind(6, phone.toStdString());
        update.bind(7, tableIds.join(QLatin1Char(',')).toStdString());
        update.bind(8, totalPrice);
        update.bind(9, static_cast<int64_t>(itemCount));
        update.bind(10, remaining.toStdString());
        update.bind(11, paymentStatus.toStdString());
        update.bind(12, storeName.toStdString());
        update.bind(13, updatedAt.toStdString());
        db::bindValue(update, 14, uuid.isEmpty() ? db::SqlValue() : db::SqlValue(uuid));
        update.bind(15, static_cast<int64_t>(row.id));
        update.exec();
        refreshLinesOf.push_back(row.id);
        ++result.updated;
      }
    }
    // The lines are worked out once per element and written to each refreshed copy. Deleting
    // before inserting keeps repeated merges from doubling them.
    if (hasLines && !refreshLinesOf.empty()) {
      const std::vector<OrderItemCache> lines = linesFromServer(db, items.toArray());
      for (qint64 localId : refreshLinesOf) {
        deleteLines(db, localId);
        insertLines(db, localId, lines);
      }
    }
  }
  return result;
}

namespace {

// What the list form and the full form of an order take alike from its stored row, with the name of
// its order type.
template <typename Order>
void copyStoredOrder(const OrderCache& row, const QString& typeName, Order& order) {
  // The list and the detail form take their id from the same function, so an id picked from the
  // list finds its order again in detailFromCache.
  order.id = recordIdOf(row);
  order.uuid = row.uuid.value_or(QString());
  order.branchId = row.branchId;
  order.orderTypeId = row.orderTypeId;
  order.customerName = row.customerName;
  order.address = row.address;
  order.phoneNumber = row.phoneNumber;
  order.description = row.description;
  order.duration = row.duration;
  order.paymentStatus = row.paymentStatus;
  order.status = OrderMapper::mapStatusString(row.status);
  order.totalPrice = row.totalPrice;
  order.orderType = OrderTypeModel{row.orderTypeId, typeName, std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace

// Lists the undeleted orders created between from and to, both ends included and compared in whole
// seconds, newest first. It also tidies up: surplus synced copies of the same server order are
// deleted on the way, so it needs a writable database.
QList<OrderModel> readToday(SQLite::Database& db, qint64 branchId, const QDateTime& from, const QDateTime& to) {
  std::vector<OrderCache> rows =
      ordersWhere(db,
                  "branch_id = ? AND is_deleted = 0 AND created_at >= ? AND created_at <= ? "
                  "ORDER BY created_at DESC, id DESC",
                  {db::SqlValue(branchId), db::SqlValue(static_cast<qint64>(from.toSecsSinceEpoch())),
                   db::SqlValue(static_cast<qint64>(to.toSecsSinceEpoch()))});

  // One row per server id: the one holding local changes, else the newest. Older copies that hold
  // nothing unsent are removed; a copy with unsent changes is never removed.
  QHash<QString, qint64> keeper;
  for (const OrderCache& row : rows) {
    // Orders the server does not know yet have nothing to be compared with, so each of them is
    // listed.
    if (!serverIdOf(row)) {
      continue;
    }
    auto it = keeper.find(*row.serverId);
    if (it == keeper.end()) {
      keeper.insert(*row.serverId, row.id);
    } else if (!row.isSynced) {
      // Rows arrive newest first, so the first copy seen is the newest, and it gives way only to
      // an unsynced copy when it is synced itself. With synced row 9 and then unsynced row 7 for
      // one server id, row 7 is kept and row 9 removed. If both are unsynced, row 9 is listed and
      // row 7 stays stored but unlisted.
      const auto current = std::find_if(rows.begin(), rows.end(), [&](const OrderCache& r) { return r.id == *it; });
      if (current != rows.end() && current->isSynced) {
        *it = row.id;
      }
    }
  }
  std::vector<OrderCache> listed;
  // The is_synced condition is the guard for unsent work: a surplus copy with local changes
  // reaches this statement too, but is not deleted by it.
  SQLite::Statement remove(db, "DELETE FROM orders WHERE id = ? AND is_synced = 1");
  for (const OrderCache& row : rows) {
    if (serverIdOf(row) && keeper.value(*row.serverId) != row.id) {
      remove.reset();
      remove.bind(1, static_cast<int64_t>(row.id));
      remove.exec();
      continue;
    }
    listed.push_back(row);
  }
  if (listed.empty()) {
    return {};
  }

  // Type names, tables and lines are each fetched with one query for the whole list, so the number
  // of queries does not grow with the number of orders.
  QSet<qint64> typeIds;
  QSet<qint64> tableIds;
  std::vector<db::SqlValue> localIds;
  for (const OrderCache& row : listed) {
    typeIds.insert(row.orderTypeId);
    for (qint64 id : OrderMapper::parseCsvIds(row.tableIds)) {
      tableIds.insert(id);
    }
    localIds.emplace_back(row.id);
  }
  const QHash<qint64, QString> typeNames = orderTypeNames(db, typeIds);
  const QHash<qint64, Table> knownTables = tables(db, tableIds);
  QHash<qint64, QList<OrderExtendedItem>> linesByOrder;
  {
    SQLite::Statement select(
        db, "SELECT * FROM order_items WHERE local_order_id IN (" + placeholders(localIds.size()) + ") ORDER BY id");
    db::bindAll(select, localIds);
    while (select.executeStep()) {
      const OrderItemCache line = OrderItemCache::read(select);
      OrderExtendedItem item;
      item.id = lineRecordId(line);
      item.quantity = line.quantity;
      item.productVariantPriceId = line.productVariantPriceId;
      OrderProductDetails details;
      // A stored line has one combined name such as "Large - Full", so the pricing name and the
      // variant name are both drawn from it. No variant id is stored with the line, hence the 0
      // below.
      details.pricing =
          OrderPricingDetails{line.productVariantPriceId, OrderMapper::extractPricingName(line.variantName),
                              QStringLiteral("NPR"), line.unitPrice.value_or(0), 0};
      details.variant = OrderVariantDetails{0, OrderMapper::extractVariantName(line.variantName)};
      item.productDetails = details;
      linesByOrder[line.localOrderId].append(item);
    }
  }

  QList<OrderModel> orders;
  orders.reserve(static_cast<qsizetype>(listed.size()));
  for (const OrderCache& row : listed) {
    OrderModel order;
    copyStoredOrder(row, typeNames.value(row.orderTypeId, OrderMapper::fallbackOrderTypeName(row.orderTypeId)), order);
    order.isArchived = false;
    order.createdAt = utcText(row.createdAt);
    order.updatedAt = row.updatedAt;
    order.remaningTime = row.remainingTimeRaw;
    const QList<qint64> ids = OrderMapper::parseCsvIds(row.tableIds);
    // bookingDetails stays unset for an order without tables, while detailFromCache fills it with
    // an empty list in that case.
    if (!ids.isEmpty()) {
      QList<OrderBookedProperty> booked;
      for (qint64 id : ids) {
        booked.append(OrderBookedProperty{id, tableName(knownTables, id)});
      }
      order.bookingDetails = OrderBookingDetails{booked};
    }
    auto lines = linesByOrder.constFind(row.id);
    if (lines != linesByOrder.cend()) {
      order.items = *lines;
    }
    orders.append(order);
  }
  return orders;
}

// Builds the full form of an order from the local store alone, and gives none when the id names no
// stored row. The flat lines are regrouped into products, their variants and the items under each.
std::optional<OrderDetailModel> detailFromCache(SQLite::Database& db, qint64 recordId) {
  const std::optional<OrderCache> found = rowForRecordId(db, recordId);
  if (!found) {
    return std::nullopt;
  }
  const OrderCache& row = *found;
  const std::vector<OrderItemCache> lines = order_tables::itemsOf(db, row.id);
  const QString typeName =
      orderTypeNames(db, {row.orderTypeId}).value(row.orderTypeId, OrderMapper::fallbackOrderTypeName(row.orderTypeId));
  const QList<qint64> tableIds = OrderMapper::parseCsvIds(row.tableIds);
  QSet<qint64> idSet(tableIds.cbegin(), tableIds.cend());
  const QHash<qint64, Table> knownTables = tables(db, idSet);

  OrderDetailModel detail;
  copyStoredOrder(row, typeName, detail);
  detail.createdAt = row.createdAt;
  // Lets the receiver tell this copy from a detail that came from the server.
  detail.fromLocalStore = true;
  QList<BookedPropertyDetailModel> booked;
  for (qint64 id : tableIds) {
    auto it = knownTables.constFind(id);
    booked.append(BookedPropertyDetailModel{id, tableName(knownTables, id),
                                            it != knownTables.cend() ? it->capacity : std::nullopt});
  }
  detail.bookingDetails = BookingDetailsDetailModel{booked};

  // Products by product name, then variants by line name, each in order of first appearance.
  for (const OrderItemCache& line : lines) {
    // Lines without a product name share the group "Items", and lines without a variant name share
    // "Variant" within their product.
    const QString productName =
        line.productName && !line.productName->isEmpty() ? *line.productName : QStringLiteral("Items");
    const QString variantName =
        line.variantName && !line.variantName->isEmpty() ? *line.variantName : QStringLiteral("Variant");
    // Lines Tea/Hot, Cake/Slice, Tea/Iced give product 1 "Tea" with Hot and Iced, then product 2
    // "Cake" with Slice. Grouping goes by name because stored lines carry no product id.
    auto product = std::find_if(detail.orderedProducts.begin(), detail.orderedProducts.end(),
                                [&](const OrderedProductDetailModel& p) { return p.name == productName; });
    if (product == detail.orderedProducts.end()) {
      OrderedProductDetailModel added;
      // The id is just the position in this list, counted from 1; it must not be sent to the
      // server as a product id.
      added.id = detail.orderedProducts.size() + 1;
      added.name = productName;
      detail.orderedProducts.append(added);
      // Appending can move the list's storage and make older iterators invalid, so the iterator is
      // taken anew. The same holds for the variant below.
      product = std::prev(detail.orderedProducts.end());
    }
    auto variant = std::find_if(product->orderedVariants.begin(), product->orderedVariants.end(),
                                [&](const OrderedVariantDetailModel& v) { return v.name == variantName; });
    if (variant == product->orderedVariants.end()) {
      // The group takes the pricing id of its first line; each item below still carries its own.
      product->orderedVariants.append(OrderedVariantDetailModel{line.productVariantPriceId, variantName, {}});
      variant = std::prev(product->orderedVariants.end());
    }
    variant->orderedItems.append(OrderedItemDetailModel{
        lineRecordId(line), line.quantity, line.productVariantPriceId,
        OrderedProductPricingModel{line.productVariantPriceId, OrderMapper::extractPricingName(line.variantName),
                                   line.unitPrice.value_or(0), QStringLiteral("NPR")}});
  }
  return detail;
}

// Flattens a server detail back into stored lines, the reverse of the grouping in detailFromCache,
// and writes them to each synced row of that order. It adds no order: without a matching row
// nothing is stored.
void replaceLinesFromDetail(SQLite::Database& db, const OrderDetailModel& detail) {
  // Rows with local changes keep their lines until those changes are sent.
  const std::vector<OrderCache> rows =
      ordersWhere(db, "server_id = ? AND is_synced = 1", {db::SqlValue(QString::number(detail.id))});
  if (rows.empty()) {
    return;
  }
  std::vector<OrderItemCache> lines;
  for (const OrderedProductDetailModel& product : detail.orderedProducts) {
    for (const OrderedVariantDetailModel& variant : product.orderedVariants) {
      for (const OrderedItemDetailModel& item : variant.orderedItems) {
        OrderItemCache line;
        // The item id is stored as the server's line id. The detail must therefore come from the
        // server, as detailFromCache can hand out negative ids for local lines.
        line.serverId = item.id;
        line.productVariantPriceId = item.productVariantPriceId;
        line.quantity = item.quantity;
        // Unlike the embedded lines of a server list, a detail supplies the product name, so lines
        // stored here are grouped under their real products.
        line.productName = product.name;
        line.variantName = variant.name + QStringLiteral(" - ") + item.orderedProductPricing.name;
        line.unitPrice = item.orderedProductPricing.price;
        lines.push_back(line);
      }
    }
  }
  for (const OrderCache& row : rows) {
    deleteLines(db, row.id);
    insertLines(db, row.id, lines);
  }
}

// Turns an order taken on the terminal into an order row and its line rows, and leaves the writing
// to order_tables::insertOfflineOrder. No server_id is set, so the order is known by its negated
// local id until the server's id arrives.
qint64 insertOfflineOrder(SQLite::Database& db, const OfflineOrder& order) {
  const OrderCreation& creation = order.creation;
  // An order taken without a name is the "Customer"'s.
  const QString customerName =
      creation.customerName.trimmed().isEmpty() ? QStringLiteral("Customer") : creation.customerName;
  db::Companion row = OrdersCompanion::insert(creation.branchId, creation.orderTypeId, customerName,
                                              QStringLiteral("confirmed"), order.totalPrice, order.itemCount,
                                              QStringLiteral("Branch Store"), order.createdAt, order.userId);
  // The uuid matters beyond this call: mergeServerList recognises the server's copy of this order
  // by it. An empty one is stored as NULL, which keeps the row out of that matching.
  row.set(QStringLiteral("description"), creation.description)
      .set(QStringLiteral("duration"), creation.duration)
      .set(QStringLiteral("address"), creation.address)
      .set(QStringLiteral("phone_number"), creation.phoneNumber)
      .set(QStringLiteral("user_email"),
           creation.userEmail.isEmpty() ? db::SqlValue() : db::SqlValue(creation.userEmail))
      .set(QStringLiteral("table_ids"), order_tables::joinTableIds(creation.tableIds))
      .set(QStringLiteral("payment_status"), QStringLiteral("pending"))
      .set(QStringLiteral("uuid"), creation.uuid.isEmpty() ? db::SqlValue() : db::SqlValue(creation.uuid));
  std::vector<db::Companion> lines;
  lines.reserve(order.lines.size());
  for (const LineValues& line : order.lines) {
    // The order's local id does not exist before its row is inserted, so the lines start with 0 in
    // that place and are handed over together with the order row.
    db::Companion companion = OrderItemsCompanion::insert(0, line.pricingId, line.quantity);
    companion.set(QStringLiteral("product_name"), db::nullableText(line.productName))
        .set(QStringLiteral("variant_name"), db::nullableText(line.variantName))
        .set(QStringLiteral("unit_price"), line.unitPrice);
    lines.push_back(std::move(companion));
  }
  return order_tables::insertOfflineOrder(db, row, std::move(lines));
}

// Writes an edit into the stored row. Fields the edit leaves unset keep their stored values, but
// the status is always overwritten. With sent true the row counts as synced; otherwise it is
// marked as holding local changes. An unknown local id changes nothing.
void applyEdit(SQLite::Database& db, qint64 localId, const EditValues& edit, bool sent, bool queueWhenOnServer) {
  const std::optional<OrderCache> found = order_tables::orderByLocalId(db, localId);
  if (!found) {
    return;
  }
  OrderCache row = *found;
  // A row without a server id gets no update entry, since there is no order on the server yet that
  // the update could apply to.
  const bool queue = queueWhenOnServer && row.serverId.has_value();
  if (edit.items) {
    std::vector<OrderItemCache> lines;
    qint64 count = 0;
    for (const OrderItemModel& item : *edit.items) {
      OrderItemCache line;
      const std::optional<qint64> serverItem = item.serverItemId();
      // A line that exists only locally has no positive server id, so its column stays NULL
      // instead of storing a number the server does not know.
      if (serverItem && *serverItem > 0) {
        line.serverId = serverItem;
      }
      line.productVariantPriceId = item.pricingId();
      line.quantity = item.quantity;
      line.productName = item.name;
      line.variantName = item.variant;
      line.unitPrice = item.price;
      count += item.quantity;
      lines.push_back(line);
    }
    // Total and count are recomputed only when the edit brings lines: 2 at 150 and 1 at 80 give a
    // count of 3 and a total of 380. Otherwise the stored figures are written back unchanged.
    row.totalPrice = totalOf(*edit.items);
    row.itemCount = count;
    deleteLines(db, localId);
    insertLines(db, localId, lines);
  }
  SQLite::Statement update(db,
                           "UPDATE orders SET customer_name = ?, description = ?, address = ?, phone_number = ?, "
                           "status = ?, table_ids = ?, total_price = ?, item_count = ?, is_synced = ? WHERE id = ?");
  update.bind(1, edit.customerName.value_or(row.customerName).toStdString());
  db::bindValue(update, 2, db::nullableText(edit.description ? edit.description : row.description));
  db::bindValue(update, 3, db::nullableText(edit.address ? edit.address : row.address));
  db::bindValue(update, 4, db::nullableText(edit.phoneNumber ? edit.phoneNumber : row.phoneNumber));
  update.bind(5, edit.status.toStdString());
  // An empty list and an unset one differ: the empty list stores an empty text and so clears the
  // tables, while the unset one keeps the stored ids.
  if (edit.tableIds) {
    QStringList ids;
    for (qint64 id : *edit.tableIds) {
      ids << QString::number(id);
    }
    update.bind(6, ids.join(QLatin1Char(',')).toStdString());
  } else {
    db::bindValue(update, 6, db::nullableText(row.tableIds));
  }
  update.bind(7, row.totalPrice);
  update.bind(8, static_cast<int64_t>(row.itemCount));
  // The 0 is what protects the edit: mergeServerList, replaceLinesFromDetail and the clean-up in
  // readToday all leave rows marked this way untouched.
  update.bind(9, sent ? 1 : 0);
  update.bind(10, static_cast<int64_t>(localId));
  update.exec();
  if (queue) {
    queueUpdate(db, localId);
  }
}

// Cancelling changes the status and the sync mark alone; the row and its lines stay, so the order
// can still be shown. Syncing and queueing follow the same rules as in applyEdit.
void applyCancel(SQLite::Database& db, qint64 localId, bool sent, bool queueWhenOnServer) {
  const std::optional<OrderCache> found = order_tables::orderByLocalId(db, localId);
  if (!found) {
    return;
  }
  const bool queue = queueWhenOnServer && found->serverId.has_value();
  SQLite::Statement update(db, "UPDATE orders SET status = 'cancelled', is_synced = ? WHERE id = ?");
  update.bind(1, sent ? 1 : 0);
  update.bind(2, static_cast<int64_t>(localId));
  update.exec();
  if (queue) {
    queueUpdate(db, localId);
  }
}

// Goes by the server's line id and not by order, so the line disappears from each local copy that
// holds it. The total and item count in the order row are left as they are.
void deleteLinesWithServerId(SQLite::Database& db, qint64 serverItemId) {
  SQLite::Statement remove(db, "DELETE FROM order_items WHERE server_id = ?");
  remove.bind(1, static_cast<int64_t>(serverItemId));
  remove.exec();
}

// Rounds once, after the sum, so that small binary errors do not add up: three lines at 0.1 sum to
// 0.30000000000000004 before rounding. An order without lines totals 0.
double totalOf(const std::vector<LineValues>& lines) {
  double total = 0;
  for (const LineValues& line : lines) {
    total += line.unitPrice * static_cast<double>(line.quantity);
  }
  return money::roundToCents(total);
}

// The same sum for lines in the form an edit carries. Keep both versions alike, or an order's
// total would change when it is edited without changing any line.
double totalOf(const QList<OrderItemModel>& lines) {
  double total = 0;
  for (const OrderItemModel& line : lines) {
    total += line.price * static_cast<double>(line.quantity);
  }
  return money::roundToCents(total);
}

}  // namespace velto::order_cache
