#include "core/database/tables/orders.h"
#include "core/database/tables/sync_queue.h"
#include "core/services/connectivity_service.h"
#include "core/services/socket_service.h"
#include "models/order_model/order_mapper.h"
#include "support/await.h"
#include "support/fake_channel.h"
#include "support/order_fixture.h"
#include "support/test_registry.h"

#include <SQLiteCpp/Database.h>

#include <qcoro/qcorofuture.h>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

using namespace velto;
using velto::test::await;

namespace {

using ServerLines = QList<QPair<qint64, qint64>>;

OrderCreation createInput(const QString& uuid) {
  OrderCreation input;
  input.branchId = 1;
  input.orderTypeId = 1;
  input.customerName = QStringLiteral("Sita");
  input.phoneNumber = QStringLiteral("9800000000");
  input.tableIds = {5};
  input.uuid = uuid;
  input.items = {{9100, 1}, {9101, 1}};
  return input;
}

QString failureOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  }
  return QStringLiteral("<no failure>");
}

OrderItemModel itemLine(const QString& id, qint64 quantity, double price) {
  return OrderItemModel{id, 1, QStringLiteral("Momo"), QStringLiteral("Chicken - Full"), price, quantity};
}

// The server's lines of an order as editable lines ("<item>_<pricing>").
QList<OrderItemModel> editableLines(OrderRepo& repo, qint64 id) {
  const std::optional<OrderDetailModel> detail = await(repo.getOrderById(id));
  return detail ? OrderMapper::mapToOrderItemModelsFromDetail(*detail) : QList<OrderItemModel>();
}

QCoro::Task<> replayPass(SyncService* sync) { co_await sync->processQueue(); }
void replay(SyncService& sync) { await(replayPass(&sync)); }

QCoro::Task<std::optional<QString>> tokenOf(QString token) { co_return std::optional<QString>(token); }

std::vector<SyncQueueItem> queueRows(AppDatabase& db) {
  return await(db.run([](SQLite::Database& c) { return sync_queue_table::allRows(c); }));
}

}  // namespace

// The order repository against the stand-in over real HTTP.
class OrderRepoTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { qputenv("TZ", "Asia/Kathmandu"); }

  // The same order sent online and taken offline then replayed reaches the server as the same input:
  // only the creation key tells them apart.
  void onlineAndReplayedCreationsAreTheSameInput() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    OrderRepo& repo = *stack.repo;
    const auto fullOrder = [](const QString& uuid) {
      OrderCreation input = createInput(uuid);
      input.userEmail = QStringLiteral("sita@example.com");
      input.description = QStringLiteral("no onions");
      input.duration = QStringLiteral("00:30:00");
      input.address = QStringLiteral("Lazimpat 4");
      input.tableIds = {5, 6};
      return input;
    };
    QVERIFY(await(repo.createOrder(fullOrder(QStringLiteral("same-online")))).toLongLong() > 0);
    stack.connectivity->online = false;
    QVERIFY(await(repo.createOrder(fullOrder(QStringLiteral("same-offline")))).toLongLong() < 0);
    stack.connectivity->online = true;
    replay(*stack.sync);

    const QJsonArray creations = stack.backend.journal(QStringLiteral("InternalCreateOrder"), QStringLiteral("main"));
    QCOMPARE(creations.size(), 2);
    QJsonObject online = creations.at(0)["variables"]["input"].toObject();
    QJsonObject replayed = creations.at(1)["variables"]["input"].toObject();
    QCOMPARE(online.take(QStringLiteral("uuid")).toString(), QStringLiteral("same-online"));
    QCOMPARE(replayed.take(QStringLiteral("uuid")).toString(), QStringLiteral("same-offline"));
    QStringList differences;
    QStringList keys = online.keys() + replayed.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
      if (online.value(key) != replayed.value(key)) {
        differences << key + QStringLiteral(": online ") +
                           QString::fromUtf8(
                               QJsonDocument(QJsonArray{online.value(key)}).toJson(QJsonDocument::Compact)) +
                           QStringLiteral(", replayed ") +
                           QString::fromUtf8(
                               QJsonDocument(QJsonArray{replayed.value(key)}).toJson(QJsonDocument::Compact));
      }
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("; "))));
    QCOMPARE(online.value(QStringLiteral("userEmail")).toString(), QStringLiteral("sita@example.com"));
  }

  // One order through its life, created online or offline, with the server's order and payment
  // state checked after every step.
  void lifecycle_data() {
    QTest::addColumn<bool>("createOffline");
    QTest::newRow("created online") << false;
    QTest::newRow("created offline, replayed") << true;
  }
  void lifecycle() {
    QFETCH(bool, createOffline);
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    OrderRepo& repo = *stack.repo;

    // Create: lines of 120.50 and 79.49 keep their paisa (199.99, not 199).
    qint64 id = 0;
    if (createOffline) {
      stack.connectivity->online = false;
      const QString local = await(repo.createOrder(createInput(QStringLiteral("life-off"))));
      QVERIFY2(local.toLongLong() < 0, qPrintable(local));  // a local order's record id
      QCOMPARE(queueRows(*stack.database).size(), size_t(1));
      // The creation key is kept as the stored order's uuid, the one column every replay reads.
      const qint64 localId = -local.toLongLong();
      const std::optional<QString> stored = await(stack.database->run(
          [localId](SQLite::Database& c) { return order_tables::orderByLocalId(c, localId)->uuid; }));
      QCOMPARE(stored, std::optional<QString>(QStringLiteral("life-off")));
      QVERIFY(!queueRows(*stack.database).front().serverId);
      const QList<OrderModel> offline = await(repo.getOrdersByBranch(1));
      QCOMPARE(offline.size(), 1);
      QCOMPARE(offline.first().id, local.toLongLong());
      QCOMPARE(offline.first().totalPrice, 199.99);
      QVERIFY(offline.first().bookingDetails.has_value());
      QCOMPARE(offline.first().bookingDetails->bookedProperties->first().name, QStringLiteral("T5"));
      QCOMPARE(stack.serverOrders().size(), 0);
      stack.connectivity->online = true;
      replay(*stack.sync);
      QCOMPARE(stack.serverOrders().size(), 1);
      const QList<OrderModel> listed = await(repo.getOrdersByBranch(1));
      QCOMPARE(listed.size(), 1);
      id = listed.first().id;
      QVERIFY(id > 0);
    } else {
      id = await(repo.createOrder(createInput(QStringLiteral("life-on")))).toLongLong();
    }
    QJsonObject server = stack.serverOrder(id);
    QCOMPARE(server["status"].toString(), QStringLiteral("confirmed"));
    QCOMPARE(server["totalPrice"].toDouble(), 199.99);
    // The total the client itself sent (the stand-in prices orders again on its own).
    const QJsonArray creations = stack.backend.journal(QStringLiteral("InternalCreateOrder"), QStringLiteral("main"));
    QCOMPARE(creations.size(), 1);
    QCOMPARE(creations.first()["variables"]["input"]["totalPrice"].toDouble(), 199.99);
    QCOMPARE(server["uuid"].toString(), createOffline ? QStringLiteral("life-off") : QStringLiteral("life-on"));
    QCOMPARE(stack.serverPaymentStatus(id), QStringLiteral("unpaid"));

    // Edit fields and status.
    OrderUpdate edit;
    edit.customerName = QStringLiteral("Ram");
    edit.status = OrderStatus::inProgress;
    QCOMPARE(await(repo.updateOrder(id, edit)), QStringLiteral("Order updated successfully"));
    server = stack.serverOrder(id);
    QCOMPARE(server["status"].toString(), QStringLiteral("in_progress"));
    QCOMPARE(server["customerName"].toString(), QStringLiteral("Ram"));

    // Lines: drop the Half, raise the Full to 2, add a Plate.
    QList<OrderItemModel> lines = editableLines(repo, id);
    QCOMPARE(lines.size(), 2);
    QList<OrderItemModel> wanted{lines.at(0), itemLine(QStringLiteral("9102"), 1, 55.25)};
    wanted[0].quantity = 2;
    OrderUpdate lineEdit;
    lineEdit.status = OrderStatus::inProgress;
    lineEdit.items = wanted;
    await(repo.updateOrder(id, lineEdit));
    QCOMPARE(stack.serverLines(id), (QList<QPair<qint64, qint64>>{{9100, 2}, {9102, 1}}));
    QCOMPARE(stack.serverOrder(id)["totalPrice"].toDouble(), 296.25);

    // Payments: part, rest, refund, delete.
    const QString tooSmall = failureOf([&] { await(repo.addPayment(id, {{"amount", 0.004}, {"method", "cash"}})); });
    QCOMPARE(tooSmall, OrderRepo::kAmountTooSmall);
    PaymentOperationResponseModel paid =
        await(repo.addPayment(id, {{"amount", 100.25}, {"method", "cash"}, {"status", "completed"}}));
    QCOMPARE(paid.paymentStatus, PaymentStatus::partiallyPaid);
    QCOMPARE(stack.serverPaymentStatus(id), QStringLiteral("partially_paid"));
    const qint64 firstPayment = paid.payment->id;
    paid = await(repo.addPayment(id, {{"amount", 196.0}, {"method", "card"}, {"status", "completed"}}));
    QCOMPARE(paid.paymentStatus, PaymentStatus::paid);
    QCOMPARE(paid.remainingBalance, 0.0);
    QCOMPARE(stack.serverPaymentStatus(id), QStringLiteral("paid"));
    const PaymentOperationResponseModel refunded =
        await(repo.refundPayment(paid.payment->id, {{"amount", 50.5}, {"reason", "cold"}}));
    QCOMPARE(refunded.paymentStatus, PaymentStatus::partiallyRefunded);
    QCOMPARE(refunded.payment->refundedAmount, 50.5);
    QCOMPARE(stack.serverPaymentStatus(id), QStringLiteral("partially_refunded"));
    const PaymentOperationResponseModel removed = await(repo.deletePayment(firstPayment));
    QCOMPARE(removed.payments.size(), 1);
    QCOMPARE(await(repo.getOrderPayments(id)).size(), 1);
    QCOMPARE(stack.serverPaymentStatus(id), QStringLiteral("partially_refunded"));

    // Cancel with a reason.
    await(repo.cancelOrder(id, QStringLiteral("customer left")));
    server = stack.serverOrder(id);
    QCOMPARE(server["status"].toString(), QStringLiteral("cancelled"));
    QCOMPARE(server["remarks"].toString(), QStringLiteral("customer left"));
    QCOMPARE(stack.serverOrders().size(), 1);
  }

  // A cached order whose local row id equals another order's server id: each edit and cancellation
  // reaches exactly its own order, and the local id is never sent.
  void localIdNeverNamesAnotherOrder() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    OrderRepo& repo = *stack.repo;
    stack.queueRuns = false;  // the offline order waits in the queue

    stack.connectivity->online = false;
    const qint64 localOrder = await(repo.createOrder(createInput(QStringLiteral("c-local")))).toLongLong();
    QCOMPARE(localOrder, -1);  // local row 1
    stack.connectivity->online = true;
    const qint64 serverOrder = await(repo.createOrder(createInput(QStringLiteral("a-server")))).toLongLong();
    QCOMPARE(serverOrder, 1);                                           // server id 1 = the other order's local row id
    const QList<OrderModel> listed = await(repo.getOrdersByBranch(1));  // merges order 1 into row 2
    QCOMPARE(listed.size(), 2);

    const int readsBefore = stack.journalCount(QStringLiteral("GetOrderById"));
    QVERIFY(!await(repo.getOrderById(localOrder)).has_value());
    QCOMPARE(stack.journalCount(QStringLiteral("GetOrderById")), readsBefore);
    const std::optional<OrderDetailModel> cached = await(repo.getCachedOrderById(localOrder));
    QVERIFY(cached && cached->fromLocalStore);
    QCOMPARE(cached->customerName.value_or(QString()), QStringLiteral("Sita"));
    QCOMPARE(await(repo.getOrderPayments(localOrder)).size(), 0);
    QCOMPARE(failureOf([&] {
               await(repo.addPayment(localOrder, {{"amount", 5}, {"method", "cash"}}));
             }),
             OrderRepo::kNotSyncedYet);

    OrderUpdate editServer;
    editServer.customerName = QStringLiteral("A edited");
    editServer.status = OrderStatus::inProgress;
    await(repo.updateOrder(serverOrder, editServer));
    OrderUpdate editLocal;
    editLocal.customerName = QStringLiteral("C edited");
    editLocal.status = OrderStatus::confirmed;
    const int editsBefore = stack.journalCount(QStringLiteral("EditOrder"));
    await(repo.updateOrder(localOrder, editLocal));
    QCOMPARE(stack.journalCount(QStringLiteral("EditOrder")), editsBefore);  // nothing sent for it
    QCOMPARE(stack.serverOrder(1)["customerName"].toString(), QStringLiteral("A edited"));
    QCOMPARE(stack.serverOrders().size(), 1);

    // The queued creation carries the local edit; the cancellation names the right order.
    stack.queueRuns = true;
    replay(*stack.sync);
    QCOMPARE(stack.serverOrders().size(), 2);
    QCOMPARE(stack.serverOrder(2)["customerName"].toString(), QStringLiteral("C edited"));
    await(repo.cancelOrder(localOrder, QStringLiteral("by local id")));  // the same row, now synced
    QCOMPARE(stack.serverOrder(2)["status"].toString(), QStringLiteral("cancelled"));
    QCOMPARE(stack.serverOrder(1)["status"].toString(), QStringLiteral("in_progress"));
    await(repo.cancelOrder(serverOrder, QString()));
    QCOMPARE(stack.serverOrder(1)["status"].toString(), QStringLiteral("cancelled"));
    QCOMPARE(stack.serverOrder(2)["remarks"].toString(), QStringLiteral("by local id"));
  }

  // A creation committed by the server whose answer is lost, sent again with the same key, is one
  // order.
  void droppedCreationReplyRetried() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    // The stand-in commits the order and drops its answer twice; whether the network layer resends
    // a POST on its own varies, so the caller retries the same confirmation until it is answered.
    stack.backend.addFault(
        QJsonObject{{"operation", "InternalCreateOrder"}, {"kind", "commitThenDrop"}, {"failNext", 2}});
    const OrderCreation input = createInput(QStringLiteral("cart-confirmation-1"));
    QString id;
    int failures = 0;
    for (int attempt = 0; attempt < 4 && id.isEmpty(); ++attempt) {
      const QString failure = failureOf([&] { id = await(stack.repo->createOrder(input)); });
      if (failure != QLatin1String("<no failure>")) {
        ++failures;
      }
      QCOMPARE(stack.serverOrders().size(), 1);
    }
    QVERIFY(failures >= 1);
    QVERIFY(!id.isEmpty());
    QCOMPARE(id.toLongLong(), stack.serverOrders().first()["id"].toInteger());
  }

  void editRetriedAfterFailure_data() {
    QTest::addColumn<bool>("storeOn");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("dropNewLine");
    QTest::addColumn<ServerLines>("expected");
    const ServerLines withPlate{{9100, 2}, {9102, 1}};
    const ServerLines withoutPlate{{9100, 2}};
    for (const bool storeOn : {false, true}) {
      const char* path = storeOn ? "with the store" : "server only";
      QTest::addRow("%s: edit refused, same lines again", path) << storeOn << "graphqlError" << false << withPlate;
      QTest::addRow("%s: edit answer lost, same lines again", path)
          << storeOn << "commitThenDrop" << false << withPlate;
      QTest::addRow("%s: edit refused, new line taken out", path) << storeOn << "graphqlError" << true << withoutPlate;
    }
  }
  // An edit that fails after its new line was created, saved again: the server holds each line of
  // the last attempt once, and a line taken out before the retry is gone.
  void editRetriedAfterFailure() {
    QFETCH(bool, storeOn);
    QFETCH(QString, fault);
    QFETCH(bool, dropNewLine);
    QFETCH(ServerLines, expected);
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    stack.offlineCreation = storeOn;
    OrderRepo& repo = *stack.repo;
    const qint64 id = await(repo.createOrder(createInput(QStringLiteral("edit-retry")))).toLongLong();
    if (storeOn) {
      QCOMPARE(await(repo.getOrdersByBranch(1)).size(), 1);
    }
    // Drop the Half, raise the Full to 2, add a Plate.
    QList<OrderItemModel> lines = editableLines(repo, id);
    QCOMPARE(lines.size(), 2);
    QList<OrderItemModel> wanted{lines.at(0), itemLine(QStringLiteral("9102"), 1, 55.25)};
    wanted[0].quantity = 2;
    OrderUpdate edit;
    edit.status = OrderStatus::inProgress;
    edit.items = wanted;
    stack.backend.addFault(QJsonObject{{"operation", "EditOrder"}, {"kind", fault}});
    QVERIFY(failureOf([&] { await(repo.updateOrder(id, edit)); }) != QLatin1String("<no failure>"));
    QCOMPARE(stack.journalCount(QStringLiteral("CreateItem")), 1);

    if (dropNewLine) {
      edit.items = QList<OrderItemModel>{wanted.at(0)};
    }
    QCOMPARE(await(repo.updateOrder(id, edit)), QStringLiteral("Order updated successfully"));
    QCOMPARE(stack.serverLines(id), expected);
    QCOMPARE(stack.journalCount(QStringLiteral("CreateItem")), 1);
    QCOMPARE(stack.serverOrder(id)["status"].toString(), QStringLiteral("in_progress"));

    // The next edit of the order starts afresh: a new Plate is a new line.
    QList<OrderItemModel> again = editableLines(repo, id);
    again.append(itemLine(QStringLiteral("9102"), 3, 55.25));
    edit.items = again;
    await(repo.updateOrder(id, edit));
    QCOMPARE(stack.serverLines(id), expected + ServerLines({{9102, 3}}));
  }

  void changeDuringReplay_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("edit") << false;
    QTest::newRow("cancellation") << true;
  }
  // An edit or a cancellation of an offline order while its creation is on its way reaches the
  // server after it; the order is never left as it was taken.
  void changeDuringReplay() {
    QFETCH(bool, cancel);
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    OrderRepo& repo = *stack.repo;
    stack.connectivity->online = false;
    const qint64 local = await(repo.createOrder(createInput(QStringLiteral("replay-change")))).toLongLong();
    QVERIFY(local < 0);
    stack.connectivity->online = true;
    // The creation is held at the stand-in while the cashier changes the order.
    stack.backend.addFault(QJsonObject{{"operation", "InternalCreateOrder"}, {"delayMs", 1500}});
    QFuture<void> pass = stack.sync->processQueue();
    QVERIFY(test::waitUntil([&] { return stack.journalCount(QStringLiteral("InternalCreateOrder")) == 1; }));
    QString message;
    if (cancel) {
      message = await(repo.cancelOrder(local, QStringLiteral("guest left")));
    } else {
      OrderUpdate edit;
      edit.customerName = QStringLiteral("Changed during replay");
      edit.status = OrderStatus::inProgress;
      message = await(repo.updateOrder(local, edit));
    }
    QVERIFY(test::waitUntil([&] { return pass.isFinished() && queueRows(*stack.database).empty(); }));
    QCOMPARE(stack.serverOrders().size(), 1);
    const QJsonObject server = stack.serverOrders().first().toObject();
    if (cancel) {
      QCOMPARE(message, QStringLiteral("Order cancelled successfully"));
      QCOMPARE(server["status"].toString(), QStringLiteral("cancelled"));
    } else {
      QCOMPARE(message, QStringLiteral("Order updated successfully"));
      QCOMPARE(server["status"].toString(), QStringLiteral("in_progress"));
      QCOMPARE(server["customerName"].toString(), QStringLiteral("Changed during replay"));
    }
    // The board, merged from the server, shows the change too.
    const QList<OrderModel> listed = await(repo.getOrdersByBranch(1));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().status, cancel ? OrderStatus::cancelled : OrderStatus::inProgress);
  }

  // A replayed creation whose answer was lost: until the next pass, the board shows the order once,
  // under the server's id, and the next pass makes no second order.
  void lostReplayAnswerShowsOnce() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    OrderRepo& repo = *stack.repo;
    stack.connectivity->online = false;
    QVERIFY(await(repo.createOrder(createInput(QStringLiteral("lost-replay")))).toLongLong() < 0);
    stack.connectivity->online = true;
    stack.backend.addFault(
        QJsonObject{{"operation", "InternalCreateOrder"}, {"kind", "commitThenDrop"}, {"failNext", 5}});
    replay(*stack.sync);
    stack.backend.clearFaults();
    QCOMPARE(stack.serverOrders().size(), 1);
    QCOMPARE(queueRows(*stack.database).size(), size_t(1));  // the creation is still queued
    const qint64 serverId = stack.serverOrders().first()["id"].toInteger();

    QList<OrderModel> listed = await(repo.getOrdersByBranch(1));
    QList<qint64> ids;
    for (const OrderModel& order : listed) {
      ids << order.id;
    }
    QCOMPARE(ids, QList<qint64>{serverId});
    QCOMPARE(listed.first().uuid, QStringLiteral("lost-replay"));

    replay(*stack.sync);
    QCOMPARE(queueRows(*stack.database).size(), size_t(0));
    QCOMPARE(stack.serverOrders().size(), 1);
    listed = await(repo.getOrdersByBranch(1));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().id, serverId);
  }

  // An order keeps its uuid: read back from the store (offline too, and after another member signs
  // in) it is the server's uuid, or the creation key of an order taken offline.
  void storedOrderKeepsItsUuid() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    OrderRepo& repo = *stack.repo;
    stack.queueRuns = false;
    const qint64 online = await(repo.createOrder(createInput(QStringLiteral("kept-online")))).toLongLong();
    QCOMPARE(await(repo.getOrdersByBranch(1)).size(), 1);
    stack.connectivity->online = false;
    const qint64 offline = await(repo.createOrder(createInput(QStringLiteral("kept-offline")))).toLongLong();
    await(stack.storage->saveUserId(77));
    for (int read = 0; read < 2; ++read) {
      QMap<qint64, QString> uuids;
      for (const OrderModel& order : await(repo.getOrdersByBranch(1))) {
        uuids.insert(order.id, order.uuid);
      }
      QCOMPARE(uuids, (QMap<qint64, QString>{{online, QStringLiteral("kept-online")},
                                             {offline, QStringLiteral("kept-offline")}}));
      QCOMPARE(await(repo.getCachedOrderById(online))->uuid, QStringLiteral("kept-online"));
      QCOMPARE(await(repo.getCachedOrderById(offline))->uuid, QStringLiteral("kept-offline"));
    }
  }

  void offlineSwitches_data() {
    QTest::addColumn<bool>("offlineCreation");
    QTest::addColumn<bool>("offlineSync");
    QTest::newRow("both off") << false << false;
    QTest::newRow("sync off") << true << false;
    QTest::newRow("creation off") << false << true;
    QTest::newRow("both on, unknown order") << true << true;
  }
  // Offline, every write that cannot be kept fails with its sentence and stores nothing.
  void offlineSwitches() {
    QFETCH(bool, offlineCreation);
    QFETCH(bool, offlineSync);
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    stack.offlineCreation = offlineCreation;
    stack.offlineSync = offlineSync;
    stack.connectivity->online = false;
    OrderRepo& repo = *stack.repo;
    OrderUpdate edit;
    edit.status = OrderStatus::confirmed;
    QCOMPARE(failureOf([&] { await(repo.updateOrder(999, edit)); }), OrderRepo::kOfflineUpdate);
    QCOMPARE(failureOf([&] { await(repo.cancelOrder(999, QString())); }), OrderRepo::kOfflineCancel);
    if (!(offlineCreation && offlineSync)) {
      QCOMPARE(failureOf([&] { await(repo.createOrder(createInput(QStringLiteral("x")))); }),
               OrderRepo::kOfflineCreation);
    }
    QCOMPARE(failureOf([&] {
               await(repo.addPayment(3, {{"amount", 5}, {"method", "cash"}}));
             }),
             QStringLiteral("No internet connection. Cannot add payment offline."));
    QCOMPARE(queueRows(*stack.database).size(), size_t(0));
    if (!offlineCreation) {
      QCOMPARE(failureOf([&] { await(repo.getOrdersByBranch(1)); }), OrderRepo::kOfflineDisabled);
    }
  }

  // The cache: read back by branch and day whoever signed in, unsynced rows survive merges, and a
  // failed first read is asked once more.
  void cacheMergeAndReadBack() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    OrderRepo& repo = *stack.repo;
    const qint64 id = await(repo.createOrder(createInput(QStringLiteral("m-1")))).toLongLong();
    QCOMPARE(await(repo.getOrdersByBranch(1)).size(), 1);

    // Another staff member signs in on this terminal: the branch's orders still show, offline too.
    await(stack.storage->saveUserId(77));
    stack.connectivity->online = false;
    QList<OrderModel> listed = await(repo.getOrdersByBranch(1));
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().id, id);
    QCOMPARE(listed.first().items->size(), 2);

    // An offline edit marks the row unsynced and queues an update; the next merge keeps it.
    OrderUpdate edit;
    edit.customerName = QStringLiteral("Offline name");
    edit.status = OrderStatus::inProgress;
    stack.queueRuns = false;
    await(repo.updateOrder(id, edit));
    QCOMPARE(queueRows(*stack.database).size(), size_t(1));
    stack.connectivity->online = true;
    stack.backend.addFault(QJsonObject{{"operation", "GetOrdersByBranch"}, {"kind", "graphqlError"}});
    listed = await(repo.getOrdersByBranch(1));  // first attempt fails, the second merges
    QCOMPARE(stack.journalCount(QStringLiteral("GetOrdersByBranch")), 3);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().customerName.value_or(QString()), QStringLiteral("Offline name"));
    QCOMPARE(listed.first().status, OrderStatus::inProgress);

    // Once replayed, the server has the edit and the row follows the server again.
    stack.queueRuns = true;
    replay(*stack.sync);
    QCOMPARE(stack.serverOrder(id)["customerName"].toString(), QStringLiteral("Offline name"));
    listed = await(repo.getOrdersByBranch(1));
    QCOMPARE(listed.first().status, OrderStatus::inProgress);
    QCOMPARE(listed.first().totalPrice, 199.99);
  }

  // The repository is closed while a page of today's list is on its way: the read ends with an
  // error and touches nothing of the closed repository (neither the merge nor the local store).
  void closedWhileTodaysListIsRead() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    await(stack.repo->createOrder(createInput(QStringLiteral("c-1"))));

    // The probe answers at once, so the call returns with the first page's request sent.
    QCoro::Task<QList<OrderModel>> read = stack.repo->getOrdersByBranch(1);
    stack.repo.reset();
    QCOMPARE(failureOf([&] { await(std::move(read)); }), GraphQLService::kUnknownMessage);
    QCOMPARE(stack.journalCount(QStringLiteral("GetOrdersByBranch")), 1);
  }

  // The repository is closed while today's overview waits for the connectivity check: the read
  // answers nothing and touches nothing of the closed repository.
  void closedWhileTodaysOverviewWaits() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    stack.connectivity->online = false;
    stack.connectivity->onlineAfterWait = true;
    QCoro::Task<std::optional<SalesOverviewModel>> sales = stack.repo->getSalesOverview(1);
    QCoro::Task<std::optional<OrderOverviewModel>> orders = stack.repo->getOrderOverview(1);
    stack.repo.reset();
    QVERIFY(!await(std::move(sales)));
    QVERIFY(!await(std::move(orders)));
    QCOMPARE(stack.journalCount(QStringLiteral("GetSalesOverview")), 0);
    QCOMPARE(stack.journalCount(QStringLiteral("GetOrdersOverview")), 0);
  }

  void closedWhileAnEditWaits_data() {
    QTest::addColumn<bool>("storeOn");
    QTest::newRow("server only: the server's lines are read") << false;
    QTest::newRow("with the store: the stored lines are read") << true;
  }
  // The repository is closed while an edit of an order's lines waits for the order's current lines
  // (from the server, or from the store on its worker): the edit ends with an error, sends nothing
  // and touches nothing of the closed repository.
  void closedWhileAnEditWaits() {
    QFETCH(bool, storeOn);
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    stack.offlineCreation = storeOn;
    const qint64 id = await(stack.repo->createOrder(createInput(QStringLiteral("closed-edit")))).toLongLong();
    if (storeOn) {
      QCOMPARE(await(stack.repo->getOrdersByBranch(1)).size(), 1);
    }
    QList<OrderItemModel> lines = editableLines(*stack.repo, id);
    QCOMPARE(lines.size(), 2);
    OrderUpdate edit;
    edit.status = OrderStatus::inProgress;
    edit.items = QList<OrderItemModel>{lines.at(0), itemLine(QStringLiteral("9102"), 1, 55.25)};

    // With the store, the worker is held from the edit's connectivity check on: the read of the
    // stored lines that follows waits behind it until the repository is gone.
    const auto gate = std::make_shared<QSemaphore>();
    const auto releaseGate = qScopeGuard([gate] { gate->release(); });
    std::optional<QCoro::Task<>> hold;
    if (storeOn) {
      stack.connectivity->onCheck = [&stack, &hold, gate] {
        if (!hold) {
          hold.emplace(stack.database->run([gate](SQLite::Database&) { gate->acquire(); }));
        }
      };
    }
    QCoro::Task<QString> update = stack.repo->updateOrder(id, edit);
    if (storeOn) {
      QTRY_VERIFY(hold.has_value());
    }
    stack.repo.reset();
    gate->release();
    QCOMPARE(failureOf([&] { await(std::move(update)); }), GraphQLService::kUnknownMessage);
    if (hold) {
      await(std::move(*hold));
    }
    QCOMPARE(stack.journalCount(QStringLiteral("DeleteItem")), 0);
    QCOMPARE(stack.journalCount(QStringLiteral("CreateItem")), 0);
    QCOMPARE(stack.journalCount(QStringLiteral("EditOrder")), 0);
    QCOMPARE(stack.serverLines(id), (ServerLines{{9100, 1}, {9101, 1}}));
  }

  // The repository is closed while a read of an order's payments, a deletion and a refund wait for
  // the connectivity check: each ends with an error and nothing is sent.
  void closedWhilePaymentsWaitForTheCheck() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    stack.connectivity->online = false;
    stack.connectivity->onlineAfterWait = true;
    QCoro::Task<QList<OrderPaymentRecordModel>> payments = stack.repo->getOrderPayments(1);
    QCoro::Task<PaymentOperationResponseModel> removal = stack.repo->deletePayment(1);
    QCoro::Task<PaymentOperationResponseModel> refund = stack.repo->refundPayment(1, {{"amount", 5}, {"reason", "x"}});
    stack.repo.reset();
    QCOMPARE(failureOf([&] { await(std::move(payments)); }), GraphQLService::kUnknownMessage);
    QCOMPARE(failureOf([&] { await(std::move(removal)); }), GraphQLService::kUnknownMessage);
    QCOMPARE(failureOf([&] { await(std::move(refund)); }), GraphQLService::kUnknownMessage);
    QCOMPARE(stack.journalCount(QStringLiteral("GetOrderPayments")), 0);
    QCOMPARE(stack.journalCount(QStringLiteral("DeletePayment")), 0);
    QCOMPARE(stack.journalCount(QStringLiteral("RefundPayment")), 0);
  }

  // Every order change of the branch arrives as a whole order record, read with the strict reading.
  void branchUpdatesCarryWholeOrders() {
    test::OrderStack stack;
    QString why;
    VELTO_REQUIRE_BACKEND();
    if (!stack.start(&why)) {
      QFAIL(qPrintable(why));
    }
    test::FakeChannel connectivityChannel(&stack.messenger, QString::fromLatin1(ConnectivityService::kChannel));
    connectivityChannel.on(QStringLiteral("check"), [](const QVariant&) { return QVariant(QStringList{"ethernet"}); });
    connectivityChannel.on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
    ConnectivityService connectivity(&stack.messenger, QUrl(stack.backend.mainUrl()));
    QVERIFY(await(connectivity.checkNow()));
    const QString token = stack.token;
    SocketService socket(
        &connectivity, [token] { return tokenOf(token); }, QUrl(stack.backend.wsUrl()));
    await(socket.init());

    stack.connectivity->online = false;
    std::unique_ptr<BranchOrderStream> offline = stack.repo->branchUpdates(1, socket);
    QSignalSpy offlineEnded(offline.get(), &BranchOrderStream::finished);
    QVERIFY(offlineEnded.wait(2000));
    QCOMPARE(socket.activeSubscriptionCount(), 0);
    stack.connectivity->online = true;

    std::unique_ptr<BranchOrderStream> stream = stack.repo->branchUpdates(1, socket);
    QList<OrderModel> received;
    QStringList errors;
    connect(stream.get(), &BranchOrderStream::order, this, [&](const OrderModel& order) { received << order; });
    connect(stream.get(), &BranchOrderStream::error, this, [&](const QString& error) { errors << error; });
    // The subscription reaches the server after the socket's acknowledgement.
    QVERIFY(test::waitUntil(
        [&] {
          const QJsonObject probe{{"id", 0},
                                  {"uuid", "probe"},
                                  {"status", "pending"},
                                  {"totalPrice", 0},
                                  {"createdAt", "2026-01-01T00:00:00.000Z"},
                                  {"branchId", 1},
                                  {"orderTypeId", 1}};
          return stack.backend
                     .control("POST", QStringLiteral("/push"),
                              QJsonObject{{"field", "BranchUpdate"}, {"branchId", 1}, {"payload", probe}})
                     .value(QStringLiteral("delivered"))
                     .toInt() > 0;
        },
        std::chrono::seconds(10)));

    const qint64 id = await(stack.repo->createOrder(createInput(QStringLiteral("live-1")))).toLongLong();
    OrderUpdate edit;
    edit.status = OrderStatus::inProgress;
    await(stack.repo->updateOrder(id, edit));
    QVERIFY(test::waitUntil([&] {
      return std::count_if(received.cbegin(), received.cend(), [id](const OrderModel& o) { return o.id == id; }) >= 2;
    }));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QList<OrderModel> mine;
    std::copy_if(received.cbegin(), received.cend(), std::back_inserter(mine),
                 [id](const OrderModel& o) { return o.id == id; });
    QCOMPARE(mine.at(0).status, OrderStatus::confirmed);
    QCOMPARE(mine.at(1).status, OrderStatus::inProgress);
    QCOMPARE(mine.at(1).uuid, QStringLiteral("live-1"));
    QCOMPARE(mine.at(1).items->size(), 2);
    QCOMPARE(mine.at(1).items->first().productVariantPriceId, qint64(9100));
    stream->cancel();
    socket.dispose();
  }
};

VELTO_TEST_CLASS(OrderRepoTest);

#include "order_repo_test.moc"
