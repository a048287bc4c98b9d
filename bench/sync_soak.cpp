// Kill soak of the offline order path. The driver starts the stand-in backend on loopback, then
// again and again starts a writer process that takes offline orders into the store and replays the
// queue to the backend, and kills it (SIGKILL) after a random time. At the end it replays what is
// left without interruption and checks that every order committed locally exists exactly once on
// the backend.
// Usage: bench_sync_soak [kills]   (default 120)
#include "core/database/app_database.h"
#include "core/database/tables/orders.h"
#include "core/database/tables/sync_queue.h"
#include "core/services/sync_queue_processor.h"
#include "core/utils/detach.h"

#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
#include "db/loopback_backend.h"
#include "support/await.h"
#endif

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace velto;

#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
namespace {

// The name is the only key that ties a local order to its backend copy when runDriver compares
// both sides, so it must be unique over the whole soak. The 300.0 matches the three 100.0 lines of
// soakLines; change them together.
db::Companion soakOrder(const QString& name) {
  db::Companion order = OrdersCompanion::insert(1, 1, name, QStringLiteral("confirmed"), 300.0, 3,
                                                QStringLiteral("Branch Store"), QDateTime::currentDateTimeUtc(), 1);
  order.set(QStringLiteral("payment_status"), QStringLiteral("pending")).set(QStringLiteral("is_synced"), qint64(0));
  order.set(QStringLiteral("description"), QStringLiteral("soak"));
  return order;
}

std::vector<db::Companion> soakLines() {
  std::vector<db::Companion> lines;
  for (int i = 0; i < 3; ++i) {
    lines.push_back(OrderItemsCompanion::insert(0, 20 + i, 1).set(QStringLiteral("unit_price"), 100.0));
  }
  return lines;
}

// The writer: runs until killed.
QCoro::Task<> writer(QString path, QString url, QString token, QString tag) {
  AppDatabase db(path);
  test::LoopbackGraphQLClient client{QUrl(url), token};
  // The loop has no exit: only the driver's kill ends it. Tag, round and index together keep names
  // unique across processes, so "soak 7 0 2" is the third order in the first round of the writer
  // started with tag 7.
  for (int round = 0;; ++round) {
    const int orders = 1 + QRandomGenerator::global()->bounded(3);
    for (int i = 0; i < orders; ++i) {
      const QString name = QStringLiteral("soak %1 %2 %3").arg(tag).arg(round).arg(i);
      db::Companion order = soakOrder(name);
      // The insert runs inside one transaction, so a kill in the middle leaves either the whole
      // order or nothing. The final check relies on this, because it takes each row in orders as
      // committed.
      QCoro::Task<qint64> write = db.transaction(
          [order](SQLite::Database& c) { return order_tables::insertOfflineOrder(c, order, soakLines()); });
      co_await std::move(write);
    }
    // The replay starts after this round's orders are committed. A kill can therefore land before
    // a send, during one, or after the backend has stored the order but before the local queue
    // knows it; the last case is where duplicates could arise.
    QCoro::Task<SyncPassResult> pass = SyncQueueProcessor::processSyncQueue(&db, &client);
    co_await std::move(pass);
  }
}

// Expects the argument order that runDriver passes: "writer", store path, backend URL, tag. The
// token comes through the environment instead. The zero timer delays the coroutine until exec()
// has the event loop running.
int runWriter(const QStringList& args) {
  const QString path = args.value(2);
  const QString url = args.value(3);
  const QString tag = args.value(4);
  const QString token = qEnvironmentVariable("VELTO_SOAK_TOKEN");
  QTimer::singleShot(0, [=] { detach(writer(path, url, token, tag), QStringLiteral("soak writer")); });
  return QCoreApplication::exec();
}

// All writers share one store file and one backend, one process after another, so rows interrupted
// in one run are picked up by the next. Returns 0 only when both the backend check and the local
// check hold.
int runDriver(int kills) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("velto_pos.sqlite"));
  test::StandInBackend backend(QStringLiteral(VELTO_SOURCE_DIR));
  const QString token = test::await(backend.login());
  QElapsedTimer elapsed;
  elapsed.start();
  int killedWhileInProgress = 0;
  for (int k = 0; k < kills; ++k) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELTO_SOAK_TOKEN"), token);
    // Silences the writers' debug and info logs, because their stderr is forwarded to the driver's
    // and would bury warnings.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velto.*.debug=false;velto.*.info=false"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("writer"), path, backend.mainUrl().toString(), QString::number(k)});
    child.waitForStarted();
    // Waits 60 to 499 ms, as the upper bound of bounded() is exclusive. The time includes the
    // writer's own start-up, so short waits hit the opening of the store and long ones hit the
    // replay.
    QThread::msleep(60 + QRandomGenerator::global()->bounded(440));
    child.kill();
    // The process must be gone before the store is opened below and before the next writer starts.
    child.waitForFinished();
    // A writer killed before its first statement has not made the file yet.
    if (QFile::exists(path)) {
      try {
        // Without OPEN_CREATE a missing file is not created here. Write access lets SQLite recover
        // the journal that a killed writer may have left.
        SQLite::Database peek(path.toStdString(), SQLite::OPEN_READWRITE);
        // Adds up over all kills, so a row still IN_PROGRESS after two kills counts twice. The sum
        // is only printed and does not affect the result.
        killedWhileInProgress +=
            peek.execAndGet("SELECT COUNT(*) FROM sync_queue WHERE status = 'IN_PROGRESS'").getInt();
      } catch (const SQLite::Exception&) {
        // Killed before the schema was committed: nothing to count.
      }
    }
  }
  const double soakSeconds = elapsed.nsecsElapsed() / 1e9;

  // Replay what is left, without interruption.
  AppDatabase db(path);
  test::LoopbackGraphQLClient client(backend.mainUrl(), token);
  int finalPasses = 0;
  // Stops at the first pass that neither sends nor fails anything. The break skips the increment,
  // so finalPasses counts the passes that had work: one that sends 4 followed by an idle one gives
  // 1. Ten is the limit if failures go on.
  for (; finalPasses < 10; ++finalPasses) {
    const SyncPassResult result = test::await(SyncQueueProcessor::processSyncQueue(&db, &client));
    if (result.sent == 0 && result.failedAttempts == 0) {
      break;
    }
  }

  struct Local {
    QString name;
    std::optional<QString> serverId;
  };
  const auto [locals, failedRows, leftRows, retried] = test::await(db.run([](SQLite::Database& c) {
    std::vector<Local> rows;
    SQLite::Statement q(c, "SELECT customer_name, server_id FROM orders ORDER BY id");
    while (q.executeStep()) {
      rows.push_back({QString::fromStdString(q.getColumn(0).getString()),
                      q.getColumn(1).isNull()
                          ? std::nullopt
                          : std::optional<QString>(QString::fromStdString(q.getColumn(1).getString()))});
    }
    return std::tuple(rows, c.execAndGet("SELECT COUNT(*) FROM sync_queue WHERE status = 'FAILED'").getInt(),
                      c.execAndGet("SELECT COUNT(*) FROM sync_queue").getInt(), 0);
  }));
  const QJsonArray remote = test::await(backend.orders());
  QHash<QString, int> remoteByName;
  QHash<QString, QString> remoteIdByName;
  for (const QJsonValue& value : remote) {
    const QString name = value.toObject().value(QStringLiteral("customerName")).toString();
    remoteByName[name] += 1;
    // With several copies of a name the last id wins, which is why the mismatch test below looks
    // only at names with exactly one copy.
    remoteIdByName[name] = QString::number(value.toObject().value(QStringLiteral("id")).toInteger());
  }
  int missing = 0;
  int duplicated = 0;
  int unsynced = 0;
  int mismatched = 0;
  for (const Local& local : locals) {
    const int copies = remoteByName.value(local.name);
    missing += copies == 0 ? 1 : 0;
    // Counts the surplus copies: three orders of one name on the backend add 2.
    duplicated += copies > 1 ? copies - 1 : 0;
    unsynced += local.serverId ? 0 : 1;
    mismatched += (local.serverId && copies == 1 && *local.serverId != remoteIdByName.value(local.name)) ? 1 : 0;
  }
  QSet<QString> localNames;
  for (const Local& local : locals) {
    localNames.insert(local.name);
  }
  int unknownRemote = 0;
  // Looks from the other side, for backend orders that have no committed local row. Each copy
  // counts, so an unknown name found twice adds 2.
  for (auto it = remoteByName.begin(); it != remoteByName.end(); ++it) {
    unknownRemote += localNames.contains(it.key()) ? 0 : it.value();
  }
  std::printf("kills: %d in %.1f s; rows found IN_PROGRESS right after a kill: %d\n", kills, soakSeconds,
              killedWhileInProgress);
  std::printf("orders committed locally: %zu; orders on the backend: %lld; final passes: %d\n", locals.size(),
              static_cast<long long>(remote.size()), finalPasses);
  std::printf("missing on backend: %d; duplicated on backend: %d; backend orders unknown locally: %d\n", missing,
              duplicated, unknownRemote);
  std::printf("local rows without server id: %d; server id mismatches: %d; queue rows left: %d (FAILED: %d)\n",
              unsynced, mismatched, leftRows, failedRows);
  // On the backend every order committed locally must exist exactly once. Locally, an order may stay
  // without its server id only when its queue row gave up ("FAILED", reported when it happened):
  // a row interrupted by five kills in a row counts five failed attempts.
  const bool ok = missing == 0 && duplicated == 0 && unknownRemote == 0 && mismatched == 0;
  // Compares totals: 2 orders without a server id pass with 3 FAILED rows, but not with 1.
  const bool locallyAccounted = unsynced <= failedRows;
  std::printf("%s\n", ok ? "RESULT: no order lost, none created twice" : "RESULT: FAILED");
  std::printf("%s\n", locallyAccounted ? "LOCAL: every order without a server id has a FAILED queue row"
                                       : "LOCAL: FAILED (an order without a server id has no FAILED queue row)");
  return ok && locallyAccounted ? 0 : 1;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
#ifdef VELTO_BENCH_HAS_TEST_SUPPORT
  const QStringList args = app.arguments();
  // The driver starts this same executable with "writer" as its first argument, so one binary
  // plays both roles.
  if (args.value(1) == QLatin1String("writer")) {
    return runWriter(args);
  }
  return runDriver(args.size() > 1 ? args[1].toInt() : 120);
#else
  std::fprintf(stderr, "built without the test helpers (VELTO_BUILD_TESTS=OFF)\n");
  // Differs from the 1 of a failed soak, so a script can tell "not built" from "orders lost".
  return 2;
#endif
}
