// Writes 10,000 offline orders of 3 lines each through the store's own path (order, lines and queue
// row per order, one transaction each, on the database thread) and the same rows with plain SQLite
// statements on the calling thread, one transaction per order, same settings, same run.
// Usage: bench_offline_orders [orders [folder]]   (default 10000; with a folder the files are kept there)
#include "core/database/app_database.h"
#include "core/database/tables/orders.h"
#include "core/utils/detach.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace velto;

namespace {

// The figures agree with linesFor: three lines of 2 at 75.0 make 6 items and 450.0.
db::Companion orderFor(int n) {
  db::Companion order =
      OrdersCompanion::insert(1, 2, QStringLiteral("Customer %1").arg(n), QStringLiteral("confirmed"), 450.0, 6,
                              QStringLiteral("Branch Store"), QDateTime::currentDateTimeUtc(), 1);
  order.set(QStringLiteral("payment_status"), QStringLiteral("pending")).set(QStringLiteral("is_synced"), qint64(0));
  return order;
}

std::vector<db::Companion> linesFor() {
  std::vector<db::Companion> lines;
  for (int i = 0; i < 3; ++i) {
    // The order id is 0 here because the lines are built before their order has a row. The price
    // ids are 10, 11 and 12, the same as in plainPath.
    lines.push_back(OrderItemsCompanion::insert(0, 10 + i, 2)
                        .set(QStringLiteral("unit_price"), 75.0)
                        .set(QStringLiteral("product_name"), QStringLiteral("Momo"))
                        .set(QStringLiteral("variant_name"), QStringLiteral("Chicken - Full")));
  }
  return lines;
}

// Takes the path by value so that the coroutine owns it across suspensions. The result is in
// seconds and includes building the rows and the trip to the database thread and back, not just
// the SQLite work.
QCoro::Task<double> storePath(QString path, int count) {
  AppDatabase db(path);
  QCoro::Task<> open = db.run([](SQLite::Database&) {});  // open and create the schema outside the timing
  co_await std::move(open);
  QElapsedTimer timer;
  timer.start();
  for (int n = 0; n < count; ++n) {
    db::Companion order = orderFor(n);
    std::vector<db::Companion> lines = linesFor();
    // Order and lines are captured by value, so the closure handed to the database thread owns its
    // data.
    QCoro::Task<qint64> write = db.transaction(
        [order, lines](SQLite::Database& c) { return order_tables::insertOfflineOrder(c, order, lines); });
    // Waiting here keeps the writes strictly one after another, which matches the loop in
    // plainPath. Starting them all at once would measure queued throughput instead.
    co_await std::move(write);
  }
  co_return timer.nsecsElapsed() / 1e9;
}

// Runs synchronously and blocks the calling thread. The statements are prepared once, before the
// timer starts, and are declared after the connection so that they are destroyed before it closes.
double plainPath(const QString& path, int count) {
  std::unique_ptr<SQLite::Database> db = db::openDatabase(path);  // same schema and pragmas
  SQLite::Statement insertOrder(*db,
                                "INSERT INTO orders (branch_id, order_type_id, customer_name, status, total_price, "
                                "item_count, store_name, created_at, user_id, payment_status, is_synced) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  SQLite::Statement insertLine(
      *db,
      "INSERT INTO order_items (local_order_id, product_variant_price_id, quantity, unit_price, "
      "product_name, variant_name) VALUES (?, ?, ?, ?, ?, ?)");
  SQLite::Statement insertQueue(*db, "INSERT INTO sync_queue (entity_type, local_entity_id, action) VALUES (?, ?, ?)");
  QElapsedTimer timer;
  timer.start();
  for (int n = 0; n < count; ++n) {
    // IMMEDIATE takes the write lock at the start instead of at the first insert. If an insert
    // throws, the transaction's destructor rolls that order back.
    SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::IMMEDIATE);
    // SQLite refuses new bindings on a statement that has been stepped until it is reset, so each
    // reuse starts with a reset.
    insertOrder.reset();
    insertOrder.bind(1, 1);
    insertOrder.bind(2, 2);
    insertOrder.bind(3, QStringLiteral("Customer %1").arg(n).toStdString());
    insertOrder.bind(4, "confirmed");
    insertOrder.bind(5, 450.0);
    insertOrder.bind(6, 6);
    insertOrder.bind(7, "Branch Store");
    insertOrder.bind(8, static_cast<int64_t>(QDateTime::currentSecsSinceEpoch()));
    insertOrder.bind(9, 1);
    insertOrder.bind(10, "pending");
    insertOrder.bind(11, 0);
    insertOrder.exec();
    // Must be read before the lines go in, because every insert on the connection replaces the
    // last row id. The lines and the queue row all refer to this value.
    const int64_t id = db->getLastInsertRowid();
    for (int i = 0; i < 3; ++i) {
      insertLine.reset();
      insertLine.bind(1, id);
      insertLine.bind(2, 10 + i);
      insertLine.bind(3, 2);
      insertLine.bind(4, 75.0);
      insertLine.bind(5, "Momo");
      insertLine.bind(6, "Chicken - Full");
      insertLine.exec();
    }
    insertQueue.reset();
    insertQueue.bind(1, "ORDER");
    insertQueue.bind(2, id);
    insertQueue.bind(3, "CREATE");
    insertQueue.exec();
    transaction.commit();
  }
  return timer.nsecsElapsed() / 1e9;
}

QCoro::Task<> runBench(int count, QString keepFolder) {
  QTemporaryDir temporary;
  QDir dir(keepFolder.isEmpty() ? temporary.path() : keepFolder);
  if (!keepFolder.isEmpty()) {
    // Kept for inspection (sqlite3 <folder>/store.sqlite .schema); earlier files are replaced.
    dir.mkpath(QStringLiteral("."));
    // The trailing wildcard also catches SQLite's -wal and -shm side files. Without the removal, a
    // second run would add its rows to those of the first.
    for (const QString& name : dir.entryList({QStringLiteral("store.sqlite*"), QStringLiteral("plain.sqlite*")})) {
      dir.remove(name);
    }
  }
  QCoro::Task<double> timed = storePath(dir.filePath(QStringLiteral("store.sqlite")), count);
  // The store run has to finish before the plain one begins, so the two do not compete for the
  // disk.
  const double store = co_await std::move(timed);
  const double plain = plainPath(dir.filePath(QStringLiteral("plain.sqlite")), count);
  std::printf("orders: %d of 3 lines each, one transaction per order, WAL + synchronous=FULL\n", count);
  std::printf("store path:   %.3f s  %.0f orders/s\n", store, count / store);
  std::printf("plain SQLite: %.3f s  %.0f orders/s\n", plain, count / plain);
  // This ratio compares rates and the next compares times, so they are reciprocals: 4 s against 2
  // s prints 0.50 here and 2.00 below.
  std::printf("store / plain: %.2f\n", (count / store) / (count / plain));
  std::printf("store time / plain time: %.2f\n", store / plain);
  // Ends the event loop that main is waiting in; without it the process would stay alive after
  // printing.
  QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const QString keepFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  // Deferred until the event loop runs, since quit() has no effect before exec() has started.
  QTimer::singleShot(0, [count, keepFolder] { detach(runBench(count, keepFolder), QStringLiteral("bench")); });
  return app.exec();
}
