// Replays queued order operations to the stand-in backend on loopback and, in the same run, sends
// the same mutations as plain sequential POSTs through the same client, then prints both times and
// their ratio. The queue holds N/2 offline orders ("CREATE") followed by an "UPDATE" of each.
// Before both, untimed, the same kind of mutations warm the stand-in up. It does so `runs` times on
// one stand-in (a fresh queue each time) and prints the median ratio. With a data folder the
// stand-in keeps its state there, as `scripts/run` does.
// Usage: bench_order_replay [operations [warm-up operations [runs [data folder]]]]
//        (defaults 500, as many as operations, 7, none)
#include "core/database/app_database.h"
#include "core/database/tables/orders.h"
#include "core/database/tables/sync_queue.h"
#include "core/services/sync_handlers/order_sync_handler.h"
#include "core/services/sync_queue_processor.h"
#include "core/utils/detach.h"
#include "core/utils/uuid_util.h"

#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
#include "db/loopback_backend.h"
#include "support/await.h"
#endif

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velto;

#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
namespace {

db::Companion benchOrder(int n) {
  db::Companion order =
      OrdersCompanion::insert(1, 1, QStringLiteral("Customer %1").arg(n), QStringLiteral("confirmed"), 241.0, 2,
                              QStringLiteral("Branch Store"), QDateTime::currentDateTimeUtc(), 1);
  order.set(QStringLiteral("payment_status"), QStringLiteral("pending")).set(QStringLiteral("is_synced"), qint64(0));
  return order;
}

std::vector<db::Companion> benchLines() {
  std::vector<db::Companion> lines;
  lines.push_back(OrderItemsCompanion::insert(0, 100, 2).set(QStringLiteral("unit_price"), 120.5));
  return lines;
}

QJsonObject createInput(int n, const QString& uuid) {
  return QJsonObject{{"branchId", 1},
                     {"orderTypeId", 1},
                     {"customerName", QStringLiteral("Customer %1").arg(n)},
                     {"status", "confirmed"},
                     {"totalPrice", 241.0},
                     {"uuid", uuid},
                     {"items", QJsonArray{QJsonObject{{"productVariantPriceId", 100}, {"quantity", 2}}}}};
}

// Adds up the time spent waiting for the server's answers.
class TimedClient : public SyncGraphQLClient {
 public:
  explicit TimedClient(SyncGraphQLClient* inner) : m_inner(inner) {}
  QCoro::Task<QJsonObject> mutate(QString document, QJsonObject variables, bool useBillingUrl) override {
    QElapsedTimer timer;
    timer.start();
    QCoro::Task<QJsonObject> call = m_inner->mutate(std::move(document), std::move(variables), useBillingUrl);
    QJsonObject data = co_await std::move(call);
    m_nanoseconds += timer.nsecsElapsed();
    co_return data;
  }
  double seconds() const { return m_nanoseconds / 1e9; }

 private:
  SyncGraphQLClient* m_inner;
  qint64 m_nanoseconds = 0;
};

// The same mutations as the queue holds, sent one after the other: `orders` creations, then an
// update of each.
QCoro::Task<> plainMutations(test::LoopbackGraphQLClient* client, int orders) {
  std::vector<qint64> serverIds;
  for (int n = 0; n < orders; ++n) {
    QCoro::Task<QJsonObject> create = client->mutate(
        OrderSyncHandler::createOrderDocument, QJsonObject{{"input", createInput(n, UuidUtil::generateV7())}}, false);
    const QJsonObject data = co_await std::move(create);
    serverIds.push_back(data["internalCreateOrder"]["id"].toInteger());
  }
  for (qint64 id : serverIds) {
    QJsonObject input{{"customerName", "Customer"},
                      {"status", "in_progress"},
                      {"tableIds", QJsonArray()},
                      {"items", QJsonArray{QJsonObject{{"productVariantPriceId", 100}, {"quantity", 2}}}}};
    QCoro::Task<QJsonObject> edit =
        client->mutate(OrderSyncHandler::editOrderDocument, QJsonObject{{"editOrderId", id}, {"input", input}}, false);
    co_await std::move(edit);
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

QCoro::Task<> runBench(int operations, int warmUp, int runs, QString dataFolder) {
  const QStringList extra =
      dataFolder.isEmpty() ? QStringList() : QStringList{QStringLiteral("--data-dir"), dataFolder};
  test::StandInBackend backend(QStringLiteral(VELTO_SOURCE_DIR), extra);
  QCoro::Task<QString> login = backend.login();
  const QString token = co_await std::move(login);
  test::LoopbackGraphQLClient client(backend.mainUrl(), token);
  const int orders = operations / 2;

  // Warm-up, untimed: the stand-in's script engine compiles its hot paths during the first few
  // hundred requests, so whichever run came first would pay for that alone. Both runs start on an
  // open connection and a warmed-up server (at least one round trip).
  {
    QCoro::Task<> warm = plainMutations(&client, std::max(1, warmUp / 2));
    co_await std::move(warm);
  }

  std::printf(
      "operations: %d (%d creates, %d updates), stand-in on loopback after %d warm-up mutations%s, store WAL + "
      "synchronous=FULL\n",
      orders * 2, orders, orders, std::max(1, warmUp / 2) * 2,
      dataFolder.isEmpty() ? "" : ", keeping its state in a data folder");
  std::vector<double> ratios, replayPerOp, plainPerOp, awaitingPerOp;
  for (int run = 1; run <= runs; ++run) {
    // Queued: N/2 offline orders, then an update of each (status "in_progress").
    QTemporaryDir folder;
    AppDatabase db(folder.filePath(QStringLiteral("replay.sqlite")));
    QCoro::Task<> fill = db.transaction([orders](SQLite::Database& c) {
      std::vector<qint64> ids;
      for (int n = 0; n < orders; ++n) {
        ids.push_back(order_tables::insertOfflineOrder(c, benchOrder(n), benchLines()));
      }
      for (qint64 id : ids) {
        c.exec("UPDATE orders SET status = 'in_progress' WHERE id = " + std::to_string(id));
        SyncQueueCompanion::insert(QStringLiteral("ORDER"), id, QStringLiteral("UPDATE")).insert(c);
      }
    });
    co_await std::move(fill);

    TimedClient timed(&client);
    QElapsedTimer timer;
    timer.start();
    QCoro::Task<SyncPassResult> pass = SyncQueueProcessor::processSyncQueue(&db, &timed);
    const SyncPassResult result = co_await std::move(pass);
    const double replay = timer.nsecsElapsed() / 1e9;

    // Plain: the same mutations, one after the other, nothing stored.
    timer.restart();
    QCoro::Task<> plainRun = plainMutations(&client, orders);
    co_await std::move(plainRun);
    const double plain = timer.nsecsElapsed() / 1e9;

    std::printf(
        "run %d: queue replay %.3f s (%d sent, %d failed; awaiting the server %.3f s), plain POSTs %.3f s, "
        "replay / plain %.2f\n",
        run, replay, result.sent, result.failedAttempts, timed.seconds(), plain, replay / plain);
    std::fflush(stdout);
    const double ops = orders * 2.0;
    ratios.push_back(replay / plain);
    replayPerOp.push_back(replay * 1000 / ops);
    plainPerOp.push_back(plain * 1000 / ops);
    awaitingPerOp.push_back(timed.seconds() * 1000 / ops);
  }
  std::printf("per operation (median of %d runs): replay %.2f ms (awaiting the server %.2f ms), plain %.2f ms\n", runs,
              median(replayPerOp), median(awaitingPerOp), median(plainPerOp));
  std::printf("replay / plain: median %.2f, min %.2f, max %.2f over %d runs\n", median(ratios),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()), runs);
  QCoreApplication::quit();
}

}  // namespace
#endif

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
  const int operations = argc > 1 ? std::atoi(argv[1]) : 500;
  const int warmUp = argc > 2 ? std::atoi(argv[2]) : operations;
  const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 7);
  const QString dataFolder = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
  QTimer::singleShot(0, [operations, warmUp, runs, dataFolder] {
    detach(runBench(operations, warmUp, runs, dataFolder), QStringLiteral("bench"));
  });
  return app.exec();
#else
  std::fprintf(stderr, "built without the test helpers (configure with the tests enabled)\n");
  return 1;
#endif
}
