/*
 * Replays one queued order change to the server as a GraphQL mutation and prepares how its answer
 * is stored locally. The caller reads the order with readOrder(), passes the rows to send(), and
 * runs the returned Record on the database. send() picks the mutation by the queue row's action
 * and builds its input with createInput() or updateInput(). An order changed while its creation
 * was under way gets a follow-up update, which sameContent() decides.
 */
#include "core/services/sync_handlers/order_sync_handler.h"

#include "core/database/app_database.h"
#include "core/logging/log_categories.h"
#include "core/utils/creation_key.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <stdexcept>

namespace velto {

const QString OrderSyncHandler::createOrderDocument =
    QStringLiteral(R"(mutation InternalCreateOrder($input: InternalCreateOrderInput!) {
  internalCreateOrder(input: $input) {
    id
    uuid
  }
})");

// The variable names here must match the keys that send() inserts, "editOrderId" and "input".
const QString OrderSyncHandler::editOrderDocument =
    QStringLiteral(R"(mutation EditOrder($editOrderId: Int!, $input: UpdateOrderInput!) {
  editOrder(id: $editOrderId, input: $input) {
    message
    id
  }
})");

const QString OrderSyncHandler::deleteOrderDocument = QStringLiteral(R"(mutation DeleteOrder($deleteOrderId: Int!) {
  deleteOrder(id: $deleteOrderId) {
    id
    message
  }
})");

namespace {

// Text of spaces alone counts as no text.
bool hasText(const std::optional<QString>& value) { return value && !value->trimmed().isEmpty(); }

QJsonValue textOrNull(const std::optional<QString>& value) {
  // Trimming only serves the test: " Ann " is sent with its spaces, while "  " becomes null.
  return hasText(value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonArray idArray(const QList<qint64>& ids) {
  QJsonArray array;
  for (qint64 id : ids) {
    array.append(id);
  }
  return array;
}

}  // namespace

OrderSyncHandler::OrderSyncHandler(SyncGraphQLClient* client, UuidGenerator uuid)
    : m_client(client), m_uuid(uuid ? std::move(uuid) : UuidGenerator(&CreationKey::make)) {}

qint64 OrderSyncHandler::serverOrderId(const OrderCache& order) {
  if (!order.serverId) {
    return 0;
  }
  bool ok = false;
  // "42" gives 42 and "x1" gives 0. A negative number passes through as it is, which is why send()
  // tests for <= 0 and not for 0 alone.
  const qint64 id = order.serverId->toLongLong(&ok);
  return ok ? id : 0;
}

// Absent texts become empty strings here, whereas updateInput() sends null for them.
OrderCreation OrderSyncHandler::creationOf(const OrderCache& order, const std::vector<OrderItemCache>& items,
                                           const QString& uuid) {
  OrderCreation creation;
  creation.branchId = order.branchId;
  creation.orderTypeId = order.orderTypeId;
  creation.customerName = order.customerName;
  creation.description = order.description.value_or(QString());
  creation.duration = order.duration.value_or(QString());
  creation.address = order.address.value_or(QString());
  creation.phoneNumber = order.phoneNumber.value_or(QString());
  creation.userEmail = order.userEmail.value_or(QString());
  creation.tableIds = order_tables::parseTableIds(order.tableIds);
  for (const OrderItemCache& item : items) {
    creation.items.append(OrderCreationLine{item.productVariantPriceId, item.quantity});
  }
  creation.uuid = uuid;
  return creation;
}

QJsonObject OrderSyncHandler::createInput(const OrderCache& order, const std::vector<OrderItemCache>& items,
                                          const QString& uuid) {
  // The order's status as it is now: a cancellation made before the replay travels with it.
  return creationOf(order, items, uuid).toInput(order.status, order.totalPrice);
}

QJsonObject OrderSyncHandler::updateInput(const OrderCache& order, const std::vector<OrderItemCache>& items) {
  QJsonArray lines;
  for (const OrderItemCache& item : items) {
    QJsonObject line{{"quantity", item.quantity}};
    // A line the server already knows is named by its id, any other by its product price. With
    // quantity 2, server id 7 gives {"quantity": 2, "id": 7}; without a server id, or with 0, the
    // line carries "productVariantPriceId" instead.
    if (item.serverId && *item.serverId >= 1) {
      line.insert(QStringLiteral("id"), *item.serverId);
    } else {
      line.insert(QStringLiteral("productVariantPriceId"), item.productVariantPriceId);
    }
    lines.append(line);
  }
  return QJsonObject{{"customerName", order.customerName},
                     {"phoneNumber", textOrNull(order.phoneNumber)},
                     {"description", textOrNull(order.description)},
                     {"status", order.status},
                     {"duration", textOrNull(order.duration)},
                     {"tableIds", idArray(order_tables::parseTableIds(order.tableIds))},
                     {"items", lines}};
}

bool OrderSyncHandler::sameContent(const OrderRows& sent, const OrderRows& now) {
  const OrderCache& a = sent.order;
  const OrderCache& b = now.order;
  // The line counts are compared here as well, so the loop below can index both lists with one
  // counter.
  if (a.customerName != b.customerName || a.status != b.status || a.phoneNumber != b.phoneNumber ||
      a.tableIds != b.tableIds || a.description != b.description || a.duration != b.duration ||
      a.address != b.address || a.userEmail != b.userEmail || sent.items.size() != now.items.size()) {
    return false;
  }
  // Lines are compared by position: the same two lines in swapped order count as a change.
  for (size_t i = 0; i < sent.items.size(); ++i) {
    if (sent.items[i].productVariantPriceId != now.items[i].productVariantPriceId ||
        sent.items[i].quantity != now.items[i].quantity) {
      return false;
    }
  }
  return true;
}

std::optional<OrderSyncHandler::OrderRows> OrderSyncHandler::readOrder(SQLite::Database& db, qint64 localId) {
  std::optional<OrderCache> order = order_tables::orderByLocalId(db, localId);
  if (!order) {
    return std::nullopt;
  }
  return OrderRows{*order, order_tables::itemsOf(db, localId)};
}

// Works on the rows it was given and does not touch the database; the local changes wait in the
// returned Record. An empty Record comes back when there is no order, when an update or delete has
// no server id, after a delete, and for an unknown action.
QCoro::Task<OrderSyncHandler::Record> OrderSyncHandler::send(SyncQueueItem item, std::optional<OrderRows> rows) {
  if (!rows) {
    co_return Record();
  }
  const qint64 localId = item.localEntityId;
  const bool isUpdate = item.action == QLatin1String("UPDATE");
  const bool isCreate = item.action == QLatin1String("CREATE");
  // One idempotency key for every attempt of the creation: the order's uuid, made where the order was
  // taken (or by the queue pass for an order stored before keys were kept). A creation whose answer
  // was lost is sent again under the same key, and the server answers with the order it made.
  const QString uuid = rows->order.uuid.value_or(QString()).trimmed();
  // Without a key the server could not recognise a repeated creation, so nothing is sent and the
  // row counts as not done.
  if (isCreate && uuid.isEmpty()) {
    throw std::runtime_error("Queued order creation has no creation key");
  }
  // Ids and counts only: the payload carries the customer's name, phone and address.
  qCDebug(lcSync) << "replaying" << item.action << "of local order" << localId << "with" << rows->items.size()
                  << "lines";

  const qint64 serverId = serverOrderId(rows->order);
  // An update or delete needs the server's id for the order; without one there is nothing to
  // address, and the row ends without a request.
  if (!isCreate && serverId <= 0) {
    co_return Record();
  }

  if (isCreate) {
    QJsonObject variables;
    variables.insert(QStringLiteral("input"), createInput(rows->order, rows->items, uuid));
    QCoro::Task<QJsonObject> call = m_client->mutate(createOrderDocument, variables, false);
    const QJsonObject data = co_await std::move(call);
    const QString idText = OrderCreation::createdId(data);
    // An answer without an id is a failure: the later edits and deletion of this order depend on
    // it. The throw comes before any local change.
    if (idText.isEmpty()) {
      throw std::runtime_error("Create order sync did not return a server id");
    }
    // A change made while the creation was on its way (an edit, a cancellation) is not in what was
    // sent: the row stays unsynced and its update follows the creation.
    co_return Record([localId, idText, sent = std::move(*rows)](SQLite::Database& db) {
      // The rows are read again when the Record runs, because they may have changed since they
      // were sent. What was sent is captured by value, as this coroutine has ended by then.
      const std::optional<OrderRows> now = readOrder(db, localId);
      // Sent with quantity 1 and now 2: not the same, so the id is recorded, the order is not
      // marked as synced and an UPDATE is queued. If the order is gone, it counts as unchanged and
      // no update is queued.
      const bool unchanged = !now || sameContent(sent, *now);
      order_tables::markCreated(db, localId, idText, unchanged);
      if (!unchanged) {
        SyncQueueCompanion::insert(QStringLiteral("ORDER"), localId, QStringLiteral("UPDATE")).insert(db);
      }
    });
  }
  if (isUpdate) {
    QJsonObject variables;
    variables.insert(QStringLiteral("editOrderId"), serverId);
    variables.insert(QStringLiteral("input"), updateInput(rows->order, rows->items));
    QCoro::Task<QJsonObject> call = m_client->mutate(editOrderDocument, variables, false);
    co_await std::move(call);
    // Returned only after the await above has succeeded; a failed mutation throws there and the
    // order is not marked.
    co_return Record([localId](SQLite::Database& db) { order_tables::markSynced(db, localId); });
  }
  if (item.action == QLatin1String("DELETE")) {
    QJsonObject variables;
    variables.insert(QStringLiteral("deleteOrderId"), serverId);
    QCoro::Task<QJsonObject> call = m_client->mutate(deleteOrderDocument, variables, false);
    // The answer is awaited only so that a failure is raised; a deletion leaves nothing to record
    // in the order row.
    co_await std::move(call);
  }
  co_return Record();
}

}  // namespace velto
