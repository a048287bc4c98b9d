/*
 * Replays queued offline orders from a temporary SQLite store through a fake GraphQL client, then
 * checks both what was sent and what the store holds afterwards. An order is inserted together
 * with its queue row, a pass turns rows into client calls, and the fake's answer function decides
 * whether each call succeeds or throws. The first class checks the request payloads and runs
 * passes directly, while the second goes through SyncService, which decides when a pass may start.
 * The error reporter is shared process-wide, so tests that install one also remove it. Orders and
 * the fake's answer must be in place before the pass that is meant to see them.
 */
#include "core/database/app_database.h"
#include "core/database/tables/orders.h"
#include "core/database/tables/sync_queue.h"
#include "core/services/sync_handlers/order_sync_handler.h"
#include "core/services/sync_queue_processor.h"
#include "core/services/sync_service.h"
#include "core/utils/detach.h"
#include "db_fakes.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qcoro/qcorofuture.h>
#include <QtTest>

using namespace velto;
using velto::test::await;
using velto::test::FakeSyncGraphQL;

namespace {

// The insert also leaves a creation row in the queue. A test that needs an order the server
// already knows therefore deletes that row and calls markCreated. The returned id is the local
// one, and the transaction has finished by the time this returns.
qint64 addOrder(AppDatabase& db, db::Companion order = test::offlineOrder(),
                std::vector<db::Companion> lines = test::offlineLines()) {
  return await(db.transaction(
      [order, lines](SQLite::Database& c) { return order_tables::insertOfflineOrder(c, order, lines); }));
}

// Writes a queue row directly, without checking that localId names an order, so tests can also
// queue rows for missing orders or unknown entities.
void queue(AppDatabase& db, qint64 localId, const QString& action, const QString& entity = QStringLiteral("ORDER")) {
  await(db.run([=](SQLite::Database& c) { SyncQueueCompanion::insert(entity, localId, action).insert(c); }));
}

// Tests index the result by position and rely on the oldest row coming first.
std::vector<SyncQueueItem> queueRows(AppDatabase& db) {
  return await(db.run([](SQLite::Database& c) { return sync_queue_table::allRows(c); }));
}

// The lookup result is dereferenced unchecked, so id must name an order that exists.
OrderCache orderRow(AppDatabase& db, qint64 id) {
  return *await(db.run([id](SQLite::Database& c) { return order_tables::orderByLocalId(c, id); }));
}

// Puts the store into states by raw SQL, such as an interrupted row or a refused write. The text
// is copied into the lambda.
void exec(AppDatabase& db, std::string sql) {
  await(db.run([sql](SQLite::Database& c) { c.exec(sql); }));
}

// Runs one whole pass and returns when it has ended. Only tests that check idempotency keys supply
// a generator.
SyncPassResult pass(AppDatabase& db, FakeSyncGraphQL& client, OrderSyncHandler::UuidGenerator uuid = {}) {
  return await(SyncQueueProcessor::processSyncQueue(&db, &client, std::move(uuid)));
}

// Leaves phone, address, description, duration, tables and email unset, so the payload tests can
// show how each builder treats absent values.
OrderCache sampleOrder() {
  OrderCache order;
  order.id = 4;
  order.branchId = 7;
  order.orderTypeId = 2;
  order.customerName = QStringLiteral("Customer");
  order.status = QStringLiteral("confirmed");
  order.totalPrice = 149.99;
  return order;
}

// An empty serverId makes a line the server has not seen yet. A pricing id is always set, so the
// tests can tell which of the two ids a builder chose to send.
OrderItemCache item(std::optional<qint64> serverId, qint64 pricing, qint64 quantity) {
  OrderItemCache line;
  line.serverId = serverId;
  line.productVariantPriceId = pricing;
  line.quantity = quantity;
  return line;
}

}  // namespace

class SyncQueueTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Qt Test runs this before each test function and cleanup after it, so reports from one test
  // cannot be counted in the next.
  void init() {
    m_reported.clear();
    setUnhandledErrorReporter([this](const QString& description, const QString&) { m_reported << description; });
  }
  // The installed reporter captures this object, so it is removed before the object can go away.
  void cleanup() { setUnhandledErrorReporter({}); }

  // A creation leaves out fields that have no value. Comparing the whole object also proves that
  // no extra or null keys are present.
  void createInputCarriesWhatTheRowHolds() {
    OrderCache order = sampleOrder();
    QJsonObject input = OrderSyncHandler::createInput(order, {item(std::nullopt, 11, 2)}, QStringLiteral("u-1"));
    QCOMPARE(input, (QJsonObject{{"branchId", 7},
                                 {"orderTypeId", 2},
                                 {"customerName", "Customer"},
                                 {"status", "confirmed"},
                                 {"totalPrice", 149.99},
                                 {"uuid", "u-1"},
                                 {"items", QJsonArray{QJsonObject{{"productVariantPriceId", 11}, {"quantity", 2}}}}}));
    // Only text that is blank throughout is dropped. This value has other characters, so it is
    // sent with its spaces untouched.
    order.phoneNumber = QStringLiteral(" 98 ");
    // Entries that are not numbers, and zeros, are skipped: "3,x,0,5" becomes [3, 5].
    order.tableIds = QStringLiteral("3,x,0,5");
    order.description = QStringLiteral("no onions");
    order.duration = QStringLiteral("00:30:00");
    order.address = QStringLiteral("   ");
    order.userEmail = QStringLiteral("sita@example.com");
    input = OrderSyncHandler::createInput(order, {}, QStringLiteral("u-1"));
    QCOMPARE(input.value("userEmail").toString(), QStringLiteral("sita@example.com"));
    QCOMPARE(input.value("phoneNumber").toString(), QStringLiteral(" 98 "));
    QCOMPARE(input.value("tableIds").toArray(), (QJsonArray{3, 5}));
    QCOMPARE(input.value("description").toString(), QStringLiteral("no onions"));
    QCOMPARE(input.value("duration").toString(), QStringLiteral("00:30:00"));
    QVERIFY(!input.contains("address"));  // blank
  }

  // Unlike a creation, an update names every field even when it is empty: absent or blank text
  // becomes null and absent tables become an empty array.
  void updateInputAlwaysHasSevenKeys() {
    OrderCache order = sampleOrder();
    order.phoneNumber = QStringLiteral("   ");
    order.serverId = QStringLiteral("42");
    // A line with a server id is sent by that id alone, so the first gives id 9 without its
    // pricing id. An empty id and an id of 0 both mean a new line, so the other two are sent with
    // pricing ids 12 and 13.
    const QJsonObject input =
        OrderSyncHandler::updateInput(order, {item(9, 11, 2), item(std::nullopt, 12, 1), item(0, 13, 4)});
    QCOMPARE(input, (QJsonObject{{"customerName", "Customer"},
                                 {"phoneNumber", QJsonValue::Null},
                                 {"description", QJsonValue::Null},
                                 {"status", "confirmed"},
                                 {"duration", QJsonValue::Null},
                                 {"tableIds", QJsonArray{}},
                                 {"items", QJsonArray{QJsonObject{{"quantity", 2}, {"id", 9}},
                                                      QJsonObject{{"quantity", 1}, {"productVariantPriceId", 12}},
                                                      QJsonObject{{"quantity", 4}, {"productVariantPriceId", 13}}}}}));
  }

  // The queue ends up with four rows: a creation, an update of an order the server knows, and two
  // that lead to no request.
  void passSendsInQueueOrderAndRecordsAnswers() {
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    const qint64 created = addOrder(*temp.db);
    const qint64 edited = addOrder(*temp.db);
    // Removes the creation row of this order only, so that it looks like one created on the server
    // earlier.
    exec(*temp.db, "DELETE FROM sync_queue WHERE local_entity_id = " + std::to_string(edited));
    await(temp.db->run([edited](SQLite::Database& c) { order_tables::markCreated(c, edited, QStringLiteral("77")); }));
    // Clears the synced mark by hand to imitate a local edit, so that the later isSynced check
    // proves the pass set it again.
    exec(*temp.db, "UPDATE orders SET is_synced = 0, status = 'cancelled' WHERE id = " + std::to_string(edited));
    queue(*temp.db, edited, QStringLiteral("UPDATE"));
    queue(*temp.db, 999, QStringLiteral("UPDATE"));             // order gone: deleted without a call
    queue(*temp.db, created, QStringLiteral("SYNC"), "OTHER");  // unknown entity: deleted without a call
    client.answer = [](const FakeSyncGraphQL::Call& call) {
      return call.operation == QLatin1String("InternalCreateOrder")
                 ? QJsonObject{{"internalCreateOrder", QJsonObject{{"id", 0}, {"uuid", "x"}}}}
                 : FakeSyncGraphQL::defaultAnswer(call);
    };

    const SyncPassResult result = pass(*temp.db, client);
    // The count covers every row the pass disposed of, not just requests: two calls plus two rows
    // deleted without one make 4.
    QCOMPARE(result.sent, 4);
    QCOMPARE(client.calls.size(), size_t(2));
    QCOMPARE(client.calls[0].operation, QStringLiteral("InternalCreateOrder"));
    QCOMPARE(client.calls[1].operation, QStringLiteral("EditOrder"));
    QCOMPARE(client.calls[1].variables.value("editOrderId").toInteger(), 77);
    QCOMPARE(client.calls[1].variables.value("input").toObject().value("status").toString(),
             QStringLiteral("cancelled"));
    QVERIFY(queueRows(*temp.db).empty());
    // An id of 0 is still an id: it is stored, and the order counts as synced.
    QCOMPARE(orderRow(*temp.db, created).serverId, std::optional<QString>(QStringLiteral("0")));
    QVERIFY(orderRow(*temp.db, created).isSynced);
    QVERIFY(orderRow(*temp.db, edited).isSynced);

    // Later "UPDATE" rows of an order whose server id is 0 are deleted without a call.
    queue(*temp.db, created, QStringLiteral("UPDATE"));
    // The deleted row still counts as sent, while the number of calls stays at two.
    QCOMPARE(pass(*temp.db, client).sent, 1);
    QCOMPARE(client.calls.size(), size_t(2));
  }

  // A failed row holds back the later rows of its order for the pass; other orders go on. After five
  // failures the row is "FAILED", reported, and never read again.
  void failuresRetryFiveTimesInOrder() {
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    const qint64 stuck = addOrder(*temp.db);
    exec(*temp.db, "DELETE FROM sync_queue");
    // With a server id stored, the updates queued below can become EditOrder calls.
    await(temp.db->run([stuck](SQLite::Database& c) { order_tables::markCreated(c, stuck, QStringLiteral("5")); }));
    for (int i = 0; i < 3; ++i) {
      queue(*temp.db, stuck, QStringLiteral("UPDATE"));
    }
    // Added after the queue was cleared, so its creation row survives and stands behind the three
    // updates.
    const qint64 other = addOrder(*temp.db);
    // Captured by reference, so the test can later let edits succeed without replacing the answer
    // function.
    bool failFirst = true;
    client.answer = [&failFirst](const FakeSyncGraphQL::Call& call) -> QJsonObject {
      if (call.operation == QLatin1String("EditOrder") && failFirst) {
        throw std::runtime_error("Network error. Please check your internet connection.");
      }
      return FakeSyncGraphQL::defaultAnswer(call);
    };

    // The first update fails, the next two are skipped without using up an attempt, and the other
    // order's creation still goes out: one failure, two skipped, one sent.
    SyncPassResult result = pass(*temp.db, client);
    QCOMPARE(result.failedAttempts, 1);
    QCOMPARE(result.skipped, 2);
    QCOMPARE(result.sent, 1);  // the other order's creation
    QVERIFY(orderRow(*temp.db, other).isSynced);
    std::vector<SyncQueueItem> rows = queueRows(*temp.db);
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].retryCount, 1);
    QCOMPARE(rows[0].status, QStringLiteral("PENDING"));
    // The stored text is the exception's message with "Exception: " in front.
    QCOMPARE(rows[0].lastError,
             std::optional<QString>("Exception: Network error. Please check your internet connection."));
    QCOMPARE(rows[1].retryCount, 0);
    QCOMPARE(rows[2].retryCount, 0);

    // One attempt was used above, so four more passes bring the count to 1 + 4 = 5.
    for (int i = 0; i < 4; ++i) {
      result = pass(*temp.db, client);
    }
    rows = queueRows(*temp.db);
    QCOMPARE(rows[0].status, QStringLiteral("FAILED"));
    QCOMPARE(rows[0].retryCount, 5);
    // result belongs to the fifth pass, the one that gave up. The single entry in m_reported shows
    // that the four earlier failures were not reported.
    QCOMPARE(result.newlyFailed.size(), size_t(1));
    QCOMPARE(m_reported.size(), 1);
    QVERIFY(m_reported[0].contains(QStringLiteral("gave up after 5 attempts")));

    // The "FAILED" row is left alone; the held-back rows now go out, in order.
    failFirst = false;
    const size_t before = client.calls.size();
    // Both held-back rows were still queued after the fifth pass, so giving up on a row frees its
    // followers only from the next pass on.
    result = pass(*temp.db, client);
    QCOMPARE(result.sent, 2);
    QCOMPARE(client.calls.size(), before + 2);
    rows = queueRows(*temp.db);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].status, QStringLiteral("FAILED"));
  }

  // The replay logs ids and counts only: no customer name, phone or address reaches a log line or
  // the failure report, even when the server's refusal repeats the order's input.
  void replayLogsNoCustomerData() {
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    db::Companion order = test::offlineOrder(1, QStringLiteral("Sita Sharma"));
    order.set(QStringLiteral("phone_number"), QStringLiteral("9841234567"));
    order.set(QStringLiteral("address"), QStringLiteral("Jhamsikhel Marg 12"));
    addOrder(*temp.db, order);
    // The error text repeats all the request variables, customer fields included, so logging it
    // unchanged would fail the checks below.
    client.answer = [](const FakeSyncGraphQL::Call& call) -> QJsonObject {
      throw std::runtime_error(
          ("Variable \"$input\" got invalid value " + QJsonDocument(call.variables).toJson(QJsonDocument::Compact))
              .toStdString());
    };
    // A Qt message handler is a plain function pointer, so its lambda cannot capture anything and
    // the list has to be static.
    static QStringList logged;
    logged.clear();
    // Turns on every level of these categories, so that debug messages are checked as well.
    QLoggingCategory::setFilterRules(QStringLiteral("velto.*=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    // Five passes take the row through its retries and its final failure, so the messages of both
    // are collected.
    for (int i = 0; i < 5; ++i) {
      pass(*temp.db, client);
    }
    // The handler and the rules are put back before the first check, because a failing QCOMPARE
    // returns from the function at once.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(queueRows(*temp.db).front().status, QStringLiteral("FAILED"));
    // Without this, an empty log would let the search below pass without proving anything.
    QVERIFY(!logged.isEmpty());
    QCOMPARE(m_reported.size(), 1);
    const QStringList everything = logged + m_reported;
    for (const QString& text : everything) {
      for (const char* secret : {"Sita", "9841234567", "Jhamsikhel"}) {
        QVERIFY2(!text.contains(QLatin1String(secret)), qPrintable(text));
      }
    }
  }

  // Rows left "IN_PROGRESS" by an earlier run count as a failed attempt and are sent again; a
  // creation keeps its idempotency key across every attempt.
  void interruptedRowsAreRetriedWithTheSameKey() {
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    const qint64 id = addOrder(*temp.db);
    client.answer = [](const FakeSyncGraphQL::Call&) -> QJsonObject { throw std::runtime_error("timeout"); };
    int generated = 0;
    // Numbers each key it hands out, so a second request for a key would show up as "key-2".
    auto uuid = [&generated] { return QStringLiteral("key-%1").arg(++generated); };
    pass(*temp.db, client, uuid);
    pass(*temp.db, client, uuid);
    QCOMPARE(client.calls.size(), size_t(2));
    QCOMPARE(client.calls[0].variables.value("input").toObject().value("uuid").toString(), QStringLiteral("key-1"));
    QCOMPARE(client.calls[1].variables.value("input").toObject().value("uuid").toString(), QStringLiteral("key-1"));

    // As if the process ended while the row was being sent.
    exec(*temp.db, "UPDATE sync_queue SET status = 'IN_PROGRESS'");
    // Drops the throwing answer, so the next attempt succeeds.
    client.answer = {};
    const SyncPassResult result = pass(*temp.db, client, uuid);
    QCOMPARE(result.sent, 1);
    QCOMPARE(client.calls[2].variables.value("input").toObject().value("uuid").toString(), QStringLiteral("key-1"));
    // Three attempts were made, yet the generator ran once: the first key was kept and reused.
    QCOMPARE(generated, 1);
    QVERIFY(orderRow(*temp.db, id).isSynced);

    // An interrupted row at its fifth attempt becomes "FAILED" and is reported.
    const qint64 second = addOrder(*temp.db);
    // The first order's row is already gone, so this touches only the new one. The interruption
    // counts as an attempt, 4 + 1 = 5, so the row fails without another call and the total stays
    // at three.
    exec(*temp.db, "UPDATE sync_queue SET status = 'IN_PROGRESS', retry_count = 4");
    const SyncPassResult last = pass(*temp.db, client, uuid);
    QCOMPARE(last.newlyFailed.size(), size_t(1));
    QCOMPARE(last.newlyFailed[0].localEntityId, second);
    QCOMPARE(queueRows(*temp.db)[0].lastError, std::optional<QString>(SyncQueueProcessor::interruptedError));
    QCOMPARE(m_reported.size(), 1);
    QCOMPARE(client.calls.size(), size_t(3));
  }

  // An answer without an id counts as a failed attempt: the row stays queued with its error and
  // the order gets no server id. This differs from an id of 0, which is accepted.
  void createWithoutIdFails() {
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    const qint64 id = addOrder(*temp.db);
    client.answer = [](const FakeSyncGraphQL::Call&) { return QJsonObject{{"internalCreateOrder", QJsonObject{}}}; };
    pass(*temp.db, client);
    const std::vector<SyncQueueItem> rows = queueRows(*temp.db);
    QCOMPARE(rows[0].lastError, std::optional<QString>("Exception: Create order sync did not return a server id"));
    QVERIFY(!orderRow(*temp.db, id).serverId);
  }

  // The server's answer is recorded in the same commit that deletes the row: when either write
  // fails, neither happens, and the row is retried under its key.
  void answerIsRecordedWithTheRowsRemoval_data() {
    // Each trigger makes one of the two writes abort. Both carry the same name, so one DROP
    // statement removes either.
    QTest::addColumn<QString>("trigger");
    QTest::newRow("recording fails") << "CREATE TRIGGER refuse BEFORE UPDATE ON orders BEGIN "
                                        "SELECT RAISE(ABORT, 'disk is full'); END";
    QTest::newRow("removal fails") << "CREATE TRIGGER refuse BEFORE DELETE ON sync_queue BEGIN "
                                      "SELECT RAISE(ABORT, 'disk is full'); END";
  }
  void answerIsRecordedWithTheRowsRemoval() {
    QFETCH(QString, trigger);
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    // The key is stored with the insert because adding it later would be an update of orders,
    // which the first trigger refuses.
    db::Companion keyed = test::offlineOrder();
    keyed.set(QStringLiteral("uuid"), QStringLiteral("key-1"));  // taken offline with its creation key
    const qint64 id = addOrder(*temp.db, keyed);
    exec(*temp.db, trigger.toStdString());

    // The server accepts this order, yet the attempt counts as failed because the answer could not
    // be saved.
    const SyncPassResult result = pass(*temp.db, client);
    QCOMPARE(result.sent, 0);
    QCOMPARE(result.failedAttempts, 1);
    const std::vector<SyncQueueItem> rows = queueRows(*temp.db);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].retryCount, 1);
    QVERIFY(!rows[0].serverId);
    QVERIFY(rows[0].lastError.value_or(QString()).contains(QStringLiteral("disk is full")));
    const OrderCache order = orderRow(*temp.db, id);
    QCOMPARE(order.uuid, std::optional<QString>(QStringLiteral("key-1")));
    QVERIFY(!order.serverId);
    QVERIFY(!order.isSynced);

    exec(*temp.db, "DROP TRIGGER refuse");
    // The server now receives the same creation a second time. The unchanged key marks it as a
    // repeat of the first.
    QCOMPARE(pass(*temp.db, client).sent, 1);
    QCOMPARE(client.calls.back().variables.value("input").toObject().value("uuid").toString(), QStringLiteral("key-1"));
    QVERIFY(queueRows(*temp.db).empty());
    QVERIFY(orderRow(*temp.db, id).isSynced);
  }

  // While a row is on its way, it alone is marked in progress (a crash then counts an attempt for
  // that row only, never for one not yet sent). A later order edited meanwhile reaches the server
  // with its edit, by the time the queue is empty.
  void onlyTheRowOnItsWayIsInProgress() {
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    const qint64 first = addOrder(*temp.db);
    const qint64 second = addOrder(*temp.db);
    // Keeps the call unanswered, so the store can be inspected in the middle of a pass.
    client.hold = true;
    // Started without awaiting, since awaiting a pass whose call is held would never return.
    auto running = test::start(SyncQueueProcessor::processSyncQueue(temp.db.get(), &client));
    QVERIFY(test::waitUntil([&client] { return client.calls.size() == 1; }));
    std::vector<SyncQueueItem> rows = queueRows(*temp.db);
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].localEntityId, first);
    QCOMPARE(rows[0].status, QStringLiteral("IN_PROGRESS"));
    QCOMPARE(rows[1].status, QStringLiteral("PENDING"));

    // Changes the order row without adding a queue row, so the edit can reach the server only
    // through rows that are queued already or that the pass adds itself.
    exec(*temp.db, "UPDATE orders SET customer_name = 'Edited' WHERE id = " + std::to_string(second));
    // The hold is lifted before the release, so the second order's call is not held in its turn.
    client.hold = false;
    client.release();
    QVERIFY(test::waitUntil([&running] { return running->done; }));
    QVERIFY(!running->error);
    QCOMPARE(running->value->sent, 2);
    // The limit of three makes a row that never leaves the queue fail the next check instead of
    // looping forever.
    for (int passes = 0; passes < 3 && !queueRows(*temp.db).empty(); ++passes) {
      pass(*temp.db, client);
    }
    QVERIFY(queueRows(*temp.db).empty());
    QCOMPARE(client.calls.back().variables.value("input").toObject().value("customerName").toString(),
             QStringLiteral("Edited"));
    QVERIFY(orderRow(*temp.db, second).isSynced);
  }

  // The store closes while a row's mutation is on its way: the pass ends without touching the
  // closed store, and the row is left as it was for the next run.
  void storeClosedDuringAMutationEndsThePass() {
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    const qint64 id = addOrder(*temp.db);
    client.hold = true;
    auto running = test::start(SyncQueueProcessor::processSyncQueue(temp.db.get(), &client));
    QVERIFY(test::waitUntil([&client] { return client.calls.size() == 1; }));
    // The pass still holds a raw pointer to this store. It is destroyed before the call is
    // released, so the pass resumes only once the store is gone.
    temp.db.reset();
    client.release();
    QVERIFY(test::waitUntil([&running] { return running->done; }));
    QVERIFY(!running->error);
    QCOMPARE(running->value->sent, 0);

    // Opens the same file again to see what was really saved. The row is still "IN_PROGRESS", the
    // state a later pass treats as an interrupted attempt.
    AppDatabase reopened(temp.path);
    const std::vector<SyncQueueItem> rows = queueRows(reopened);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].status, QStringLiteral("IN_PROGRESS"));
    QVERIFY(!orderRow(reopened, id).serverId);
  }

 private:
  // Descriptions passed to the error reporter during the current test, with the reporter's second
  // argument left out.
  QStringList m_reported;
};

// Checks the service around the passes: per-key sync states, when a pass may start, and the count
// of failed rows.
class SyncServiceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // An invalid QVariant stands for a missing time. Without a server time, only a missing row calls
  // for an update.
  void shouldUpdate_data() {
    QTest::addColumn<QVariant>("server");
    QTest::addColumn<QVariant>("cached");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("update");
    QTest::newRow("no row, no server time") << QVariant() << QVariant() << false << true;
    QTest::newRow("no server time") << QVariant() << QVariant("a") << true << false;
    QTest::newRow("no cached time") << QVariant("a") << QVariant() << true << true;
    QTest::newRow("equal") << QVariant("2025-01-01") << QVariant("2025-01-01") << true << false;
    // The times are compared for difference, not for age: a server time of 2024 against a cached
    // 2025 still updates.
    QTest::newRow("older server time") << QVariant("2024-01-01") << QVariant("2025-01-01") << true << true;
  }
  void shouldUpdate() {
    QFETCH(QVariant, server);
    QFETCH(QVariant, cached);
    QFETCH(bool, exists);
    QFETCH(bool, update);
    auto text = [](const QVariant& v) { return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt; };
    QCOMPARE(SyncService::shouldUpdate(text(server), text(cached), exists), update);
  }

  // A failure ends the syncing state but keeps its message, which the next start of the same key
  // clears.
  void keyStates() {
    SyncService service;
    QVERIFY(!service.isSyncing("products_7"));
    service.startSync("products_7");
    QVERIFY(service.isSyncing("products_7"));
    service.failSync("products_7", "No user id");
    QVERIFY(!service.isSyncing("products_7"));
    QCOMPARE(service.lastError("products_7"), std::optional<QString>("No user id"));
    service.startSync("products_7");
    QVERIFY(!service.lastError("products_7"));
    service.completeSync("products_7");
    QCOMPARE(service.state("products_7"), std::optional<SyncState>(SyncState::completed));
  }

  // One pass at a time: a call during a pass gets one more pass right after it, which sends what was
  // queued meanwhile (every such call shares that one); flag off or offline starts nothing.
  void onePassAtATime() {
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    test::FakeConnectivity connectivity;
    SyncService service;
    bool flag = false;
    // The flag is captured by reference and asked for again later, so changing the variable below
    // takes effect without another call to the service.
    service.setOfflineSyncFlag([&flag] { return flag; });
    service.initialize(temp.db.get(), &client, &connectivity);
    addOrder(*temp.db);

    // With the flag off, a connectivity change, a started key and a direct call all leave the
    // queue alone, and the returned future is already finished.
    connectivity.publish(true);
    service.startSync("categories_1");
    QVERIFY(service.processQueue().isFinished());
    QVERIFY(!service.isProcessing());

    flag = true;
    connectivity.online = false;
    QVERIFY(service.processQueue().isFinished());
    QVERIFY(!service.isProcessing());

    connectivity.online = true;
    client.hold = true;
    // This pass stays open because its call is held. The second call, the connectivity change and
    // the started key that follow all arrive while it runs.
    QFuture<void> first = service.processQueue();
    QFuture<void> second = service.processQueue();
    connectivity.publish(true);
    service.startSync("products_1");
    QVERIFY(service.isProcessing());
    QVERIFY(test::waitUntil([&] { return client.calls.size() == 1; }));
    QVERIFY(!first.isFinished());
    addOrder(*temp.db);  // taken while the pass runs
    client.hold = false;
    client.release();
    QVERIFY(test::waitUntil([&] { return first.isFinished() && second.isFinished(); }));
    // Those three triggers share one follow-up pass, so the total is 2 and not 4. Each of the two
    // orders is sent once.
    QCOMPARE(service.passCount(), 2);
    QCOMPARE(client.calls.size(), size_t(2));
    QVERIFY(!service.isProcessing());

    // The connectivity change starts the next pass by itself.
    addOrder(*temp.db);
    client.hold = false;
    connectivity.publish(true);
    QVERIFY(test::waitUntil([&] { return service.passCount() == 3; }));
    QCOMPARE(client.calls.size(), size_t(3));
  }

  void failedRowsAreCounted() {
    test::TempDatabase temp;
    FakeSyncGraphQL client;
    SyncService service;
    service.setOfflineSyncFlag([] { return true; });
    // A null connectivity source does not keep passes from running, as the five calls below show.
    service.initialize(temp.db.get(), &client, nullptr);
    addOrder(*temp.db);
    client.answer = [](const FakeSyncGraphQL::Call&) -> QJsonObject { throw std::runtime_error("down"); };
    QStringList reported;
    setUnhandledErrorReporter([&reported](const QString& d, const QString&) { reported << d; });
    // The fifth pass gives up on the row and the sixth finds nothing to send, hence six passes but
    // five calls and one report.
    for (int i = 0; i < 6; ++i) {
      await(qCoro(service.processQueue()).waitForFinished());
    }
    // The reporter refers to a local list, so it is removed before any check can leave the
    // function.
    setUnhandledErrorReporter({});
    QCOMPARE(service.failedRowCount(), 1);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(client.calls.size(), size_t(5));

    // The count comes from the store, so a later run (a new service) sees the row after its first
    // pass, and screens are told when it changes.
    SyncService restarted;
    restarted.setOfflineSyncFlag([] { return true; });
    restarted.initialize(temp.db.get(), &client, nullptr);
    // Attached before the pass, so that the single change from 0 to 1 is caught.
    QSignalSpy changed(&restarted, &SyncService::failedRowCountChanged);
    QCOMPARE(restarted.failedRowCount(), 0);
    await(qCoro(restarted.processQueue()).waitForFinished());
    QCOMPARE(restarted.failedRowCount(), 1);
    QCOMPARE(changed.size(), 1);
    // Reads the count by name through Qt's property system as well, since this fails if the
    // property is renamed or removed even when the getter still works.
    QCOMPARE(restarted.property("failedRowCount").toInt(), 1);
    // The new service counted the failed row without sending it again.
    QCOMPARE(client.calls.size(), size_t(5));
  }
};

// Both classes declare Q_OBJECT in a source file, so the generated moc code has to be included
// after their definitions.
VELTO_TEST_CLASS(SyncQueueTest);
VELTO_TEST_CLASS(SyncServiceTest);
#include "sync_test.moc"
