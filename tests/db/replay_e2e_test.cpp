#include "core/database/app_database.h"
#include "core/database/tables/orders.h"
#include "core/database/tables/sync_queue.h"
#include "core/services/sync_queue_processor.h"
#include "db_fakes.h"
#include "loopback_backend.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <SQLiteCpp/Database.h>

#include <QtTest>

using namespace velto;
using velto::test::await;

// Offline orders replayed against the stand-in backend on loopback, with the answer of the first
// creation lost after the server made the order.
class ReplayEndToEndTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void replayCreatesEachOrderOnce() {
    test::StandInBackend backend(QStringLiteral(VELTO_TEST_SOURCE_DIR));
    const QString token = await(backend.login());
    QVERIFY(!token.isEmpty());
    test::LoopbackGraphQLClient client(backend.mainUrl(), token);
    test::TempDatabase temp;

    db::Companion withNote = test::offlineOrder(1, QStringLiteral("Sita"));
    withNote.set(QStringLiteral("description"), QStringLiteral("no onions"));
    withNote.set(QStringLiteral("address"), QStringLiteral("Thamel"));
    withNote.set(QStringLiteral("duration"), QStringLiteral("00:30:00"));
    withNote.set(QStringLiteral("table_ids"), QStringLiteral("3,5"));
    const qint64 first = await(temp.db->transaction([withNote](SQLite::Database& c) {
      return order_tables::insertOfflineOrder(c, withNote, test::offlineLines());
    }));

    // The server makes the first order but its answer never arrives (the network layer resends a
    // POST once when the connection closes before an answer, so the fault drops two answers).
    QJsonObject fault{
        {"endpoint", "main"}, {"operation", "InternalCreateOrder"}, {"kind", "commitThenDrop"}, {"failNext", 2}};
    await(backend.control("POST", QStringLiteral("/faults"), fault));
    SyncPassResult result = await(SyncQueueProcessor::processSyncQueue(temp.db.get(), &client));
    QCOMPARE(result.failedAttempts, 1);
    await(backend.control("DELETE", QStringLiteral("/faults")));
    QCOMPARE(await(backend.orders()).size(), 1);  // made although its answer was lost
    const std::vector<SyncQueueItem> afterLoss =
        await(temp.db->run([](SQLite::Database& c) { return sync_queue_table::allRows(c); }));
    QCOMPARE(afterLoss.front().localEntityId, first);
    QCOMPARE(afterLoss.front().retryCount, 1);
    // The key the lost attempt was sent with is the order's uuid.
    const std::optional<QString> sentKey =
        await(temp.db->run([first](SQLite::Database& c) { return order_tables::orderByLocalId(c, first); }))->uuid;
    QVERIFY(sentKey && !sentKey->isEmpty());

    // A second order joins the queue; the next pass resends the first under the same key.
    const qint64 second = await(temp.db->transaction([](SQLite::Database& c) {
      return order_tables::insertOfflineOrder(c, test::offlineOrder(1, QStringLiteral("Ram")), test::offlineLines());
    }));

    result = await(SyncQueueProcessor::processSyncQueue(temp.db.get(), &client));
    QCOMPARE(result.failedAttempts, 0);
    QCOMPARE(result.sent, 2);
    const QJsonArray orders = await(backend.orders());
    QCOMPARE(orders.size(), 2);

    const OrderCache firstRow =
        *await(temp.db->run([first](SQLite::Database& c) { return order_tables::orderByLocalId(c, first); }));
    const OrderCache secondRow =
        *await(temp.db->run([second](SQLite::Database& c) { return order_tables::orderByLocalId(c, second); }));
    QVERIFY(firstRow.isSynced && secondRow.isSynced);
    QVERIFY(firstRow.serverId != secondRow.serverId);
    QJsonObject onServer;
    for (const QJsonValue& order : orders) {
      if (QString::number(order.toObject().value("id").toInteger()) == *firstRow.serverId) {
        onServer = order.toObject();
      }
    }
    QCOMPARE(onServer.value("uuid").toString(), *sentKey);
    QCOMPARE(firstRow.uuid, sentKey);
    QCOMPARE(onServer.value("description").toString(), QStringLiteral("no onions"));
    QCOMPARE(onServer.value("address").toString(), QStringLiteral("Thamel"));
    QCOMPARE(onServer.value("duration").toString(), QStringLiteral("00:30:00"));
    QCOMPARE(onServer.value("tableIds").toArray(), (QJsonArray{3, 5}));

    // An offline cancellation of a synced order reaches the server as an edit.
    await(temp.db->transaction([first](SQLite::Database& c) {
      c.exec("UPDATE orders SET status = 'cancelled', is_synced = 0 WHERE id = " + std::to_string(first));
      SyncQueueCompanion::insert(QStringLiteral("ORDER"), first, QStringLiteral("UPDATE")).insert(c);
    }));
    result = await(SyncQueueProcessor::processSyncQueue(temp.db.get(), &client));
    QCOMPARE(result.sent, 1);
    const QJsonObject edited = await(backend.control("GET", QStringLiteral("/records/orders/") + *firstRow.serverId));
    QCOMPARE(edited.value("status").toString(), QStringLiteral("cancelled"));
    QVERIFY(await(temp.db->run([](SQLite::Database& c) { return sync_queue_table::allRows(c); })).empty());
  }
};

VELTO_TEST_CLASS(ReplayEndToEndTest);
#include "replay_e2e_test.moc"
