#include "core/services/sync_handlers/order_sync_handler.h"

#include "core/database/app_database.h"
#include "core/utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cmath>
#include <stdexcept>

Q_DECLARE_LOGGING_CATEGORY(lcSync)

namespace velto {

const QString OrderSyncHandler::createOrderDocument = QStringLiteral(R"(mutation InternalCreateOrder($input: InternalCreateOrderInput!) {
  internalCreateOrder(input: $input) {
    id
    uuid
  }
})");

const QString OrderSyncHandler::editOrderDocument = QStringLiteral(R"(mutation EditOrder($editOrderId: Int!, $input: UpdateOrderInput!) {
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

struct OrderRows {
  OrderCache order;
  std::vector<OrderItemCache> items;
};

bool hasText(const std::optional<QString>& value) { return value && !value->trimmed().isEmpty(); }

QJsonValue textOrNull(const std::optional<QString>& value) {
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

OrderSyncHandler::OrderSyncHandler(AppDatabase* db, SyncGraphQLClient* client, UuidGenerator uuid)
    : m_db(db), m_client(client), m_uuid(uuid ? std::move(uuid) : UuidGenerator(&OrderSyncHandler::generateUuidV7)) {}

qint64 OrderSyncHandler::serverOrderId(const OrderCache& order) {
  if (!order.serverId) {
    return 0;
  }
  bool ok = false;
  const qint64 id = order.serverId->toLongLong(&ok);
  return ok ? id : 0;
}

QJsonObject OrderSyncHandler::createInput(const OrderCache& order, const std::vector<OrderItemCache>& items,
                                          const QString& uuid) {
  QJsonArray lines;
  for (const OrderItemCache& item : items) {
    lines.append(QJsonObject{{"productVariantPriceId", item.productVariantPriceId}, {"quantity", item.quantity}});
  }
  QJsonObject input{{"branchId", order.branchId},
                    {"orderTypeId", order.orderTypeId},
                    {"customerName", order.customerName},
                    {"status", order.status},
                    {"totalPrice", static_cast<qint64>(std::trunc(order.totalPrice))},
                    {"uuid", uuid},
                    {"items", lines}};
  if (order.phoneNumber && !order.phoneNumber->isEmpty()) {
    input.insert(QStringLiteral("phoneNumber"), *order.phoneNumber);
  }
  const QList<qint64> tables = order_tables::parseTableIds(order.tableIds);
  if (!tables.isEmpty()) {
    input.insert(QStringLiteral("tableIds"), idArray(tables));
  }
  // The order's note, preparation time and delivery address travel with the creation, so an order
  // taken offline reaches the server as it was taken.
  if (hasText(order.description)) {
    input.insert(QStringLiteral("description"), *order.description);
  }
  if (hasText(order.duration)) {
    input.insert(QStringLiteral("duration"), *order.duration);
  }
  if (hasText(order.address)) {
    input.insert(QStringLiteral("address"), *order.address);
  }
  return input;
}

QJsonObject OrderSyncHandler::updateInput(const OrderCache& order, const std::vector<OrderItemCache>& items) {
  QJsonArray lines;
  for (const OrderItemCache& item : items) {
    QJsonObject line{{"quantity", item.quantity}};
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

QCoro::Task<> OrderSyncHandler::handleOrderSync(SyncQueueItem item) {
  const qint64 localId = item.localEntityId;
  std::optional<OrderRows> rows = co_await m_db->run([localId](SQLite::Database& db) -> std::optional<OrderRows> {
    std::optional<OrderCache> order = order_tables::orderByLocalId(db, localId);
    if (!order) {
      return std::nullopt;
    }
    return OrderRows{*order, order_tables::itemsOf(db, localId)};
  });
  if (!rows) {
    co_return;
  }

  const bool isUpdate = item.action == QLatin1String("UPDATE");
  const bool isCreate = item.action == QLatin1String("CREATE");
  QString uuid;
  if (isCreate) {
    // One idempotency key for every attempt of this row: a creation whose answer was lost is sent
    // again under the same key, and the server answers with the order it already made. The key is
    // stored before the first send.
    uuid = item.serverId.value_or(QString());
    if (uuid.isEmpty()) {
      uuid = m_uuid();
      const qint64 rowId = item.id;
      co_await m_db->run([rowId, uuid](SQLite::Database& db) { sync_queue_table::setServerId(db, rowId, uuid); });
    }
  }
  const QJsonObject input = isUpdate ? updateInput(rows->order, rows->items) : createInput(rows->order, rows->items, uuid);
  qCDebug(lcSync).noquote() << "[ PAYLOAD ]:" << QJsonDocument(input).toJson(QJsonDocument::Compact);

  const qint64 serverId = serverOrderId(rows->order);
  if (!isCreate && serverId <= 0) {
    co_return;
  }

  if (isCreate) {
    QJsonObject variables;
    variables.insert(QStringLiteral("input"), input);
    const QJsonObject data = co_await m_client->mutate(createOrderDocument, variables, false);
    const QJsonValue id = data.value(QStringLiteral("internalCreateOrder")).toObject().value(QStringLiteral("id"));
    QString idText;
    if (id.isDouble()) {
      idText = QString::number(static_cast<qint64>(id.toDouble()));
    } else if (id.isString()) {
      idText = id.toString();
    }
    if (idText.isEmpty()) {
      throw std::runtime_error("Create order sync did not return a server id");
    }
    co_await m_db->run([localId, idText](SQLite::Database& db) { order_tables::markCreated(db, localId, idText); });
  } else if (isUpdate) {
    QJsonObject variables;
    variables.insert(QStringLiteral("editOrderId"), serverId);
    variables.insert(QStringLiteral("input"), input);
    co_await m_client->mutate(editOrderDocument, variables, false);
    co_await m_db->run([localId](SQLite::Database& db) { order_tables::markSynced(db, localId); });
  } else if (item.action == QLatin1String("DELETE")) {
    QJsonObject variables;
    variables.insert(QStringLiteral("deleteOrderId"), serverId);
    co_await m_client->mutate(deleteOrderDocument, variables, false);
  }
}

QString OrderSyncHandler::generateUuidV7() {
  // 48 bits of Unix milliseconds, version 7, 74 random bits, RFC 4122 variant.
  const quint64 ms = static_cast<quint64>(Clock::current().nowMs());
  quint8 bytes[16];
  for (int i = 0; i < 6; ++i) {
    bytes[i] = static_cast<quint8>(ms >> (8 * (5 - i)));
  }
  QRandomGenerator* random = QRandomGenerator::system();
  for (int i = 6; i < 16; ++i) {
    bytes[i] = static_cast<quint8>(random->bounded(256));
  }
  bytes[6] = static_cast<quint8>(0x70 | (bytes[6] & 0x0F));
  bytes[8] = static_cast<quint8>(0x80 | (bytes[8] & 0x3F));
  const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), 16).toHex());
  return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-') +
         hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

}  // namespace velto
