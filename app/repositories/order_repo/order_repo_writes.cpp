/*
 * Creates, edits and cancels orders and removes single lines, on the server, in the local store,
 * or both. For edits and cancellations writeTarget first decides where the write goes; the server
 * is asked before the store is changed, and what could not be sent may be queued. An edit of lines
 * takes several requests, so m_lineAttempts remembers per order what an interrupted edit already
 * made or deleted, and a retry carries on from there. m_unansweredItemRemovals does the same for
 * single removals. Ids above 0 belong to the server, negative ones to orders known only to this
 * terminal.
 */
#include "repositories/order_repo/order_repo.h"

#include "core/logging/log_categories.h"

#include "core/database/app_database.h"
#include "core/json/json_fields.h"
#include "core/network/app_config.h"
#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/socket_service.h"
#include "core/services/storage_service.h"
#include "core/services/sync_handlers/order_sync_handler.h"
#include "core/services/sync_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "models/order_model/order_mapper.h"
#include "repositories/graphql_answer.h"
#include "repositories/order_repo/order_cache.h"
#include "repositories/order_repo/order_repo_closed.h"

#include <qcoro/qcorofuture.h>
#include <QJsonArray>
#include <QSet>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace velto {

using order_repo_parts::throwClosed;

namespace {

bool hasVisibleText(const QString& text) { return !text.trimmed().isEmpty(); }

}  // namespace

// One line as it stands before an edit, reduced to what applyLineChanges compares: the id to keep
// or delete, and the pricing by which a line made in a lost attempt is recognised.
struct OrderRepo::LineChange {
  qint64 serverItemId = 0;  // 0: not on the server
  qint64 pricingId = 0;
};

// The answer of writeTarget, on which updateOrder and cancelOrder branch. When there is no row,
// serverId is set, because writeTarget throws in the other cases; updateOrder dereferences it on
// that ground.
struct OrderRepo::WriteTarget {
  bool storeOn = false;           // offline order creation is on: the store keeps the order
  std::optional<OrderCache> row;  // the stored row, when the store holds the order
  bool syncOn = false;
  // The server id the write is sent to now; none: it is only stored (offline, or the row waits for
  // its queued creation, which sends it as this write leaves it).
  std::optional<qint64> serverId;
};

// Finds the stored row and checks the connection, then picks one of these outcomes. Online with a
// row, the row's own server id is used, which may be none. Online without a row, the given id is
// used if above 0. Offline with a row and sync on, the write is only stored. Anything else throws,
// so callers need no checks of their own for an order that cannot be written.
QCoro::Task<OrderRepo::WriteTarget> OrderRepo::writeTarget(qint64 orderId, QString offlineSentence) {
  const AwaitGuard guard = m_awaits.guard();
  WriteTarget target;
  target.storeOn = offlineCreation();
  if (target.storeOn) {
    QCoro::Task<std::optional<OrderCache>> find =
        m_database.run([orderId](SQLite::Database& db) { return order_cache::rowForRecordId(db, orderId); });
    target.row = co_await std::move(find);
  }
  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  if (!guard) {
    throwClosed();
  }
  target.syncOn = target.storeOn && offlineSync();
  if (!online && (!target.syncOn || !target.row)) {
    // Offline, an order the store does not hold cannot be changed: nothing would ever send the change.
    throw AppException(offlineSentence);
  }
  if (online) {
    // The stored row goes before the number passed in: orderId may be a local record id, which the
    // server does not know.
    if (target.row) {
      target.serverId = order_cache::serverIdOf(*target.row);
    } else if (orderId <= 0) {
      throw AppException(kNotOnServer);
    } else {
      target.serverId = orderId;
    }
  }
  co_return target;
}

// Creates the order on the server when online, else stores it as a local row. Returns the server's
// id as text or, for a stored order, the negated row id. An order created online is not written to
// the local store here.
QCoro::Task<QString> OrderRepo::createOrder(OrderCreation input) {
  const AwaitGuard guard = m_awaits.guard();
  QCoro::Task<std::optional<qint64>> readUser = m_storage.getUserId();
  const std::optional<qint64> user = co_await std::move(readUser);
  if (!guard) {
    throwClosed();
  }
  if (!user) {
    throw AppException(kNoUserId);
  }
  // The caller's key (OrderCreationKey) makes a retried creation the same order. A creation without
  // one could be made twice by a retry: it is not sent.
  OrderCreation creation = std::move(input);
  // Trimmed before the check, so a key of blanks counts as missing, and the trimmed key is what
  // gets stored or sent.
  creation.uuid = creation.uuid.trimmed();
  if (creation.uuid.isEmpty()) {
    qCWarning(lcOrders) << "an order creation without its creation key was not sent";
    throw AppException(kCreateFailed);
  }
  QList<std::pair<qint64, qint64>> items;
  for (const OrderCreationLine& line : creation.items) {
    items.append({line.productVariantPriceId, line.quantity});
  }

  // Lines are priced from the local catalogue before the connection is checked, so the total is
  // worked out the same way for an order sent now and one stored for later.
  QCoro::Task<std::vector<order_cache::LineValues>> price = m_database.run([items](SQLite::Database& db) {
    std::vector<order_cache::LineValues> lines;
    for (const auto& [pricingId, quantity] : items) {
      lines.push_back(order_cache::lineFromCatalogue(db, pricingId, quantity));
    }
    return lines;
  });
  const std::vector<order_cache::LineValues> lines = co_await std::move(price);
  if (!guard) {
    throwClosed();
  }
  const double total = order_cache::totalOf(lines);
  qint64 itemCount = 0;
  for (const auto& line : lines) {
    itemCount += line.quantity;
  }

  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  if (!guard) {
    throwClosed();
  }
  if (!online) {
    // Both settings are needed: storing an order that sync would not send later would leave it on
    // this terminal only.
    if (!(offlineSync() && offlineCreation())) {
      throw AppException(kOfflineCreation);
    }
    order_cache::OfflineOrder order;
    order.creation = creation;
    order.totalPrice = total;
    order.itemCount = itemCount;
    order.userId = *user;
    order.createdAt = Clock::current().now().toLocalTime();
    order.lines = lines;
    QCoro::Task<qint64> store =
        m_database.transaction([order](SQLite::Database& db) { return order_cache::insertOfflineOrder(db, order); });
    const qint64 localId = co_await std::move(store);
    if (!guard) {
      throwClosed();
    }
    qCInfo(lcOrders) << "order stored offline as local row" << localId << "with" << lines.size() << "lines";
    // The connection may have returned since probe() answered, so the queue gets a chance at once.
    co_await runQueueIfOnline();
    // The record id of an order known only to this terminal.
    co_return QString::number(-localId);
  }

  QJsonObject variables;
  variables.insert(QStringLiteral("input"), creation.toInput(QStringLiteral("confirmed"), total));
  QCoro::Task<std::optional<QJsonObject>> request = mutate(OrderSyncHandler::createOrderDocument, variables);
  const std::optional<QJsonObject> data = co_await std::move(request);
  // createdId gives empty text when the answer holds no usable id, and that counts as a failed
  // creation. The caller can retry with the same key.
  const QString idText = data ? OrderCreation::createdId(*data) : QString();
  if (idText.isEmpty()) {
    throw AppException(kCreateFailed);
  }
  qCInfo(lcOrders) << "order" << idText << "created with" << items.size() << "lines";
  co_return idText;
}

// Flattens the server's order, product by variant by item, into plain lines.
QCoro::Task<QList<OrderRepo::LineChange>> OrderRepo::serverLines(qint64 serverId) {
  const AwaitGuard guard = m_awaits.guard();
  QCoro::Task<std::optional<OrderDetailModel>> read = getOrderById(serverId);
  const std::optional<OrderDetailModel> detail = co_await std::move(read);
  if (!guard) {
    throwClosed();
  }
  // Throws rather than returning an empty list: applyLineChanges would read "no lines" as a fact
  // and drop or create lines on that basis.
  if (!detail) {
    throw AppException(kNotOnServer);
  }
  QList<LineChange> lines;
  for (const auto& product : detail->orderedProducts) {
    for (const auto& variant : product.orderedVariants) {
      for (const auto& item : variant.orderedItems) {
        lines.append(LineChange{item.id, item.productVariantPriceId});
      }
    }
  }
  co_return lines;
}

// Brings the server's lines to what the edit wants and returns the id and quantity list for the
// edit request. It first settles requests left unanswered, then matches new lines with those an
// earlier attempt made, deletes what the edit dropped, and creates what is missing. Each answered
// step is noted in m_lineAttempts at once, so a failure halfway loses nothing. currentFromServer
// tells whether `current` was just read from the server or comes from the local store, which may
// lag behind.
QCoro::Task<QJsonArray> OrderRepo::applyLineChanges(qint64 serverId, QList<LineChange> current,
                                                    QList<OrderItemModel> lines, bool currentFromServer) {
  const AwaitGuard guard = m_awaits.guard();
  // Lines an earlier attempt of this edit created on the server: a new line of the edit takes the
  // one made for its pricing instead of being created again.
  QHash<qint64, QList<qint64>> created = m_lineAttempts.value(serverId).created;
  // value() returns a copy, or an empty one for an order without earlier attempts, and adds no
  // entry to the memory.
  QSet<qint64> deleted = m_lineAttempts.value(serverId).deleted;
  if (!m_lineAttempts.value(serverId).unanswered.isEmpty() ||
      !m_lineAttempts.value(serverId).unansweredDeletions.isEmpty()) {
    // A creation or deletion of an earlier attempt got no answer: the server's own lines tell
    // whether it went through. A line it did not hold before, of that pricing, is the one that
    // attempt made; a line it no longer holds was deleted.
    QList<LineChange> linesOnServer = current;
    if (!currentFromServer) {
      QCoro::Task<QList<LineChange>> read = serverLines(serverId);
      linesOnServer = co_await std::move(read);
      if (!guard) {
        throwClosed();
      }
    }
    // The reference is taken after the wait, not before: another change to the hash during a wait
    // could leave it dangling.
    LineAttempts& attempts = m_lineAttempts[serverId];
    for (const LineChange& line : linesOnServer) {
      if (line.serverItemId > 0 && !attempts.known.contains(line.serverItemId) &&
          attempts.unanswered.removeOne(line.pricingId)) {
        attempts.created[line.pricingId].append(line.serverItemId);
        created[line.pricingId].append(line.serverItemId);
      }
    }
    QSet<qint64> held;
    for (const LineChange& line : linesOnServer) {
      held.insert(line.serverItemId);
    }
    // A line still held is not marked as deleted, so the deletion loop below sends its removal
    // again if the edit still leaves it out.
    for (qint64 id : std::as_const(attempts.unansweredDeletions)) {
      if (!held.contains(id)) {
        attempts.deleted.insert(id);
        deleted.insert(id);
      }
    }
    // The questions are answered now. A creation not found on the server is forgotten here and
    // simply made again below.
    attempts.unanswered.clear();
    attempts.known.clear();
    attempts.unansweredDeletions.clear();
  }
  QSet<qint64> onServer;
  for (const LineChange& old : current) {
    if (old.serverItemId > 0) {
      onServer.insert(old.serverItemId);
    }
  }
  // Ids in this set survive the edit; a line the server holds outside it is deleted.
  QSet<qint64> named;
  for (const OrderItemModel& line : lines) {
    const std::optional<qint64> serverItem = line.serverItemId();
    if (line.isServerLine() && serverItem && *serverItem > 0) {
      named.insert(*serverItem);
    }
  }
  for (auto it = created.begin(); it != created.end(); ++it) {
    QList<qint64>& ids = it.value();
    // A created line the edit names by its id (the order was read again) or that the server no
    // longer holds is no longer this memory's to place.
    ids.removeIf([&](qint64 id) { return named.contains(id) || (currentFromServer && !onServer.contains(id)); });
    // The local store may not have the lines an interrupted edit made. Adding them to `current`
    // lets the deletion loop remove those the edit no longer wants, and onServer keeps them from
    // being taken for a lost creation later.
    for (qint64 id : ids) {
      if (!onServer.contains(id)) {
        current.append(LineChange{id, it.key()});
        onServer.insert(id);
      }
    }
  }
  // Runs parallel to `lines`, one entry per line. takeFirst hands each created id out once: with
  // two new lines of pricing 5 and only id 31 made earlier, the first takes 31 and the second
  // stays empty and is created below.
  QList<std::optional<qint64>> placed;
  for (const OrderItemModel& line : lines) {
    std::optional<qint64> id;
    if (!line.isServerLine()) {
      QList<qint64>& ids = created[line.pricingId()];
      if (!ids.isEmpty()) {
        id = ids.takeFirst();
        named.insert(*id);
      }
    }
    placed.append(id);
  }
  // Every line the server holds that the edit no longer names goes, whatever its pricing (once: an
  // earlier attempt's deletion is not repeated).
  for (const LineChange& old : current) {
    if (old.serverItemId > 0 && !named.contains(old.serverItemId) && !deleted.contains(old.serverItemId)) {
      QJsonObject variables;
      variables.insert(QStringLiteral("deleteItemId"), old.serverItemId);
      QCoro::Task<Attempt> remove = attempt(kDeleteItemDocument, variables);
      const Attempt removed = co_await std::move(remove);
      // `unanswered` holds the exception of a request whose outcome is open. It is noted first and
      // then rethrown, which ends this attempt of the edit.
      if (removed.unanswered) {
        // The line may be gone all the same: the next attempt looks before deleting it again.
        m_lineAttempts[serverId].unansweredDeletions.insert(old.serverItemId);
        std::rethrow_exception(removed.unanswered);
      }
      // A deleted line must also leave `created`, or a retry would give its id to a new line.
      LineAttempts& attempts = m_lineAttempts[serverId];
      attempts.created[old.pricingId].removeAll(old.serverItemId);
      attempts.deleted.insert(old.serverItemId);
    }
  }
  QJsonArray items;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const OrderItemModel& line = lines.at(i);
    const std::optional<qint64> serverItem = placed.at(i) ? placed.at(i) : line.serverItemId();
    // A line already on the server, by its own id or by one placed above, needs no request here:
    // the edit itself carries its new quantity.
    if ((line.isServerLine() || placed.at(i)) && serverItem && *serverItem > 0) {
      QJsonObject item;
      item.insert(QStringLiteral("id"), *serverItem);
      item.insert(QStringLiteral("quantity"), line.quantity);
      items.append(item);
      continue;
    }
    if (line.isServerLine() && !serverItem) {
      continue;  // a server part that is not a number
    }
    // A new line, or one known only to this terminal (its local id is never sent): created here.
    QJsonObject input;
    input.insert(QStringLiteral("orderId"), serverId);
    input.insert(QStringLiteral("productVariantPriceId"), line.pricingId());
    input.insert(QStringLiteral("quantity"), line.quantity);
    QJsonObject variables;
    variables.insert(QStringLiteral("input"), input);
    QCoro::Task<Attempt> create = attempt(kCreateItemDocument, variables);
    const Attempt sent = co_await std::move(create);
    if (sent.unanswered) {
      // The line may be on the server all the same: the next attempt looks before making it.
      LineAttempts& attempts = m_lineAttempts[serverId];
      attempts.unanswered.append(line.pricingId());
      // Records every id accounted for so far, both from before the edit and made during it. On
      // the next attempt, only a line outside this set can be the one whose answer was lost.
      attempts.known.unite(onServer);
      for (const QList<qint64>& ids : std::as_const(attempts.created)) {
        for (qint64 made : ids) {
          attempts.known.insert(made);
        }
      }
      std::rethrow_exception(sent.unanswered);
    }
    const QJsonValue id = answerField(sent.data, QStringLiteral("createItem")).toObject().value(QStringLiteral("id"));
    // The id may arrive as text or as a number. Text that is not a number gives 0, which the next
    // check turns down, and a line without a usable id cannot be named in the edit.
    const std::optional<qint64> made =
        id.isString() ? std::optional<qint64>(id.toString().toLongLong()) : json::wholeNumber<qint64>(id);
    if (!made || *made <= 0) {
      continue;
    }
    // Known by its id from now on: a later attempt of this edit names it instead of making another.
    m_lineAttempts[serverId].created[line.pricingId()].append(*made);
    QJsonObject item;
    item.insert(QStringLiteral("id"), *made);
    item.insert(QStringLiteral("quantity"), line.quantity);
    items.append(item);
  }
  co_return items;
}

// Edit of an order the local store does not hold. The lines are read fresh from the server and
// changed first, because the edit request has to name them by id, including those just created.
QCoro::Task<> OrderRepo::editOnServer(qint64 serverId, QJsonObject input, std::optional<QList<OrderItemModel>> lines) {
  const AwaitGuard guard = m_awaits.guard();
  if (lines) {
    QCoro::Task<QList<LineChange>> read = serverLines(serverId);
    const QList<LineChange> current = co_await std::move(read);
    if (!guard) {
      throwClosed();
    }
    QCoro::Task<QJsonArray> change = applyLineChanges(serverId, current, *lines, true);
    input.insert(QStringLiteral("items"), co_await std::move(change));
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("editOrderId"), serverId);
  variables.insert(QStringLiteral("input"), input);
  QCoro::Task<std::optional<QJsonObject>> send = mutate(OrderSyncHandler::editOrderDocument, variables);
  co_await std::move(send);
  // Reached only when the edit went through; if mutate throws, the memory stays for the retry. The
  // edit is done by now, so a closed repository is no reason to report a failure.
  if (guard) {
    m_lineAttempts.remove(serverId);
  }
}

// Applies an edit in the order server, store, queue. If sending throws, the local row is untouched
// and a retry finds the line memory still there. Without a server id to send to, the edit goes to
// the store alone.
QCoro::Task<QString> OrderRepo::updateOrder(qint64 orderId, OrderUpdate update) {
  const AwaitGuard guard = m_awaits.guard();
  QJsonObject input;
  if (update.customerName) input.insert(QStringLiteral("customerName"), *update.customerName);
  if (update.description) input.insert(QStringLiteral("description"), *update.description);
  if (update.address) input.insert(QStringLiteral("address"), *update.address);
  if (update.phoneNumber) input.insert(QStringLiteral("phoneNumber"), *update.phoneNumber);
  input.insert(QStringLiteral("status"), apiValue(update.status));
  // An unset list is left out of the request, while a set but empty one is sent as an empty array.
  if (update.tableIds) {
    QJsonArray tables;
    for (qint64 id : *update.tableIds) {
      tables.append(id);
    }
    input.insert(QStringLiteral("tableIds"), tables);
  }
  if (update.settlementNote) input.insert(QStringLiteral("settlementNote"), *update.settlementNote);
  if (update.discount) input.insert(QStringLiteral("discount"), money::roundToCents(*update.discount));

  QCoro::Task<WriteTarget> find = writeTarget(orderId, kOfflineUpdate);
  const WriteTarget target = co_await std::move(find);
  if (!guard) {
    throwClosed();
  }
  if (!target.row) {
    co_await editOnServer(*target.serverId, input, update.items);
    co_return QStringLiteral("Order updated successfully");
  }
  const OrderCache& row = *target.row;
  bool sent = false;
  if (target.serverId) {
    const qint64 serverId = *target.serverId;
    if (update.items) {
      QCoro::Task<std::vector<OrderItemCache>> readLines =
          m_database.run([localId = row.id](SQLite::Database& db) { return order_tables::itemsOf(db, localId); });
      const std::vector<OrderItemCache> cachedLines = co_await std::move(readLines);
      if (!guard) {
        throwClosed();
      }
      QList<LineChange> current;
      for (const OrderItemCache& line : cachedLines) {
        // A stored line the server has never seen gets id 0, which applyLineChanges passes over:
        // there is nothing to keep or delete on the server.
        current.append(LineChange{line.serverId.value_or(0), line.productVariantPriceId});
      }
      QCoro::Task<QJsonArray> change = applyLineChanges(serverId, current, *update.items, false);
      input.insert(QStringLiteral("items"), co_await std::move(change));
    }
    QJsonObject variables;
    variables.insert(QStringLiteral("editOrderId"), serverId);
    variables.insert(QStringLiteral("input"), input);
    QCoro::Task<std::optional<QJsonObject>> send = mutate(OrderSyncHandler::editOrderDocument, variables);
    co_await std::move(send);
    if (!guard) {
      throwClosed();
    }
    // The memory ends with the accepted edit. Left in place, a new line in a later edit could take
    // the id of a line made for this one instead of being created.
    m_lineAttempts.remove(serverId);
    sent = true;
  }
  order_cache::EditValues values;
  values.customerName = update.customerName;
  values.description = update.description;
  values.address = update.address;
  values.phoneNumber = update.phoneNumber;
  values.status = apiValue(update.status);
  values.tableIds = update.tableIds;
  values.items = update.items;
  // Never both sent and queued. Both can be false: with sync off and a row that has no server id
  // yet, the edit is only stored.
  const bool queue = !sent && target.syncOn;
  QCoro::Task<> write = m_database.transaction([localId = row.id, values, sent, queue](SQLite::Database& db) {
    order_cache::applyEdit(db, localId, values, sent, queue);
  });
  co_await std::move(write);
  if (!guard) {
    throwClosed();
  }
  qCInfo(lcOrders) << "order" << orderId << "edited" << (sent ? "on the server" : "locally")
                   << (queue ? "and queued" : "");
  co_await runQueueIfOnline();
  co_return QStringLiteral("Order updated successfully");
}

// Cancels on the server when there is an id to send to, then marks the stored row, if one exists.
// The server's own message is returned only when the store is off; otherwise the fixed sentence
// is.
QCoro::Task<QString> OrderRepo::cancelOrder(qint64 orderId, std::optional<QString> remarks) {
  const AwaitGuard guard = m_awaits.guard();
  // Only builds the variables. Blank remarks are left out, others go as typed, untrimmed.
  const auto send = [remarks](qint64 serverId) {
    QJsonObject variables;
    variables.insert(QStringLiteral("id"), serverId);
    if (remarks && hasVisibleText(*remarks)) {
      variables.insert(QStringLiteral("remarks"), *remarks);
    }
    return variables;
  };
  QCoro::Task<WriteTarget> find = writeTarget(orderId, kOfflineCancel);
  const WriteTarget target = co_await std::move(find);
  if (!guard) {
    throwClosed();
  }
  const std::optional<OrderCache>& row = target.row;
  bool sent = false;
  if (target.serverId) {
    QCoro::Task<std::optional<QJsonObject>> request = mutate(kCancelOrderDocument, send(*target.serverId));
    const std::optional<QJsonObject> data = co_await std::move(request);
    // With the store off there is no row to update and nothing to queue, so the cancellation ends
    // here, and no guard is needed because no member is used.
    if (!target.storeOn) {
      const QJsonValue message =
          answerField(data, QStringLiteral("cancelOrder")).toObject().value(QStringLiteral("message"));
      co_return message.isString() ? message.toString() : QStringLiteral("Order cancelled successfully");
    }
    if (!guard) {
      throwClosed();
    }
    sent = row.has_value();
  }
  if (row) {
    const bool queue = !sent && target.syncOn;
    QCoro::Task<> write = m_database.transaction(
        [localId = row->id, sent, queue](SQLite::Database& db) { order_cache::applyCancel(db, localId, sent, queue); });
    co_await std::move(write);
    if (!guard) {
      throwClosed();
    }
  }
  qCInfo(lcOrders) << "order" << orderId << "cancelled" << (sent ? "on the server" : "locally");
  co_await runQueueIfOnline();
  co_return QStringLiteral("Order cancelled successfully");
}

// Removes one line on the server and then from the store. Failures are thrown, so no value does
// not mean failure: it stands for a line known only to this terminal, or for an answer without a
// message.
QCoro::Task<std::optional<QString>> OrderRepo::deleteItem(qint64 itemId, std::optional<qint64> orderId) {
  const AwaitGuard guard = m_awaits.guard();
  if (itemId <= 0) {
    co_return std::nullopt;  // a line known only to this terminal goes with the order's next edit
  }
  // The check needs the order to look in. Without an orderId, a removal in doubt is simply sent
  // again.
  if (orderId && m_unansweredItemRemovals.contains(itemId)) {
    // The removal sent before got no answer: the order's lines on the server tell whether it went
    // through.
    QCoro::Task<std::optional<OrderDetailModel>> read = getOrderById(*orderId);
    const std::optional<OrderDetailModel> order = co_await std::move(read);
    if (!guard) {
      throwClosed();
    }
    // Starts as true if the order could not be read: not knowing is treated as still there, and
    // the removal is sent again rather than assumed done.
    bool held = !order.has_value();
    if (order) {
      for (const OrderItemModel& line : OrderMapper::mapToOrderItemModelsFromDetail(*order)) {
        held = held || line.serverItemId() == itemId;
      }
    }
    if (!held) {
      m_unansweredItemRemovals.remove(itemId);
      qCInfo(lcOrders) << "line" << itemId << "of order" << *orderId
                       << "was removed by an attempt whose answer was lost; not sent again";
      // The lost attempt ended before it reached the store, so the stored line is removed now.
      if (offlineCreation()) {
        QCoro::Task<> remove = m_database.transaction(
            [itemId](SQLite::Database& db) { order_cache::deleteLinesWithServerId(db, itemId); });
        co_await std::move(remove);
      }
      co_return kItemRemoved;
    }
  }
  QJsonObject variables;
  variables.insert(QStringLiteral("deleteItemId"), itemId);
  QCoro::Task<Attempt> request = attempt(kDeleteItemDocument, variables);
  const Attempt sent = co_await std::move(request);
  if (sent.unanswered) {
    // Remembered before rethrowing, so the next call for this line looks at the server first.
    m_unansweredItemRemovals.insert(itemId);
    std::rethrow_exception(sent.unanswered);
  }
  // An answer settles the doubt of an earlier attempt; for a line that was not in the set this
  // does nothing.
  m_unansweredItemRemovals.remove(itemId);
  const QJsonValue message =
      answerField(sent.data, QStringLiteral("deleteItem")).toObject().value(QStringLiteral("message"));
  if (offlineCreation()) {
    QCoro::Task<> remove =
        m_database.transaction([itemId](SQLite::Database& db) { order_cache::deleteLinesWithServerId(db, itemId); });
    co_await std::move(remove);
  }
  co_return message.isString() ? std::optional<QString>(message.toString()) : std::nullopt;
}

}  // namespace velto
