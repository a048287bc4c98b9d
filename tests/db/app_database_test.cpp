#include "core/database/app_database.h"
#include "db_fakes.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <SQLiteCpp/Database.h>

#include <QFile>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace velto;
using velto::test::await;

namespace {

// One job of the ordering test: what the worker saw and where the caller resumed.
struct Trace {
  std::vector<int> ran;         // appended on the store's thread
  std::vector<int> resumed;     // appended on the caller's thread
  std::vector<QString> answer;  // per resumption: the value or the failure's message
  std::vector<QThread*> resumedOn;
};

// Runs job `n` through run() or transaction() (every third throws) and notes where it resumed.
QCoro::Task<> traced(AppDatabase* db, std::shared_ptr<Trace> trace, int n) {
  auto work = [trace, n](SQLite::Database& c) {
    trace->ran.push_back(n);
    c.exec("INSERT INTO order_types (id, name, user_id) VALUES (" + std::to_string(n) + ", 'Type', 1)");
    if (n % 3 == 2) {
      throw std::runtime_error("job " + std::to_string(n) + " failed");
    }
    return n;
  };
  QString answer;
  try {
    QCoro::Task<int> job = n % 2 == 0 ? db->run(work) : db->transaction(work);
    answer = QString::number(co_await std::move(job));
  } catch (const std::runtime_error& failure) {
    answer = QString::fromUtf8(failure.what());
  }
  trace->resumed.push_back(n);
  trace->answer.push_back(answer);
  trace->resumedOn.push_back(QThread::currentThread());
}

// Awaits one job and notes, after it resumes, whether the store it ran on is still there.
QCoro::Task<> awaitAcrossClose(AppDatabase* db, std::shared_ptr<std::optional<bool>> storeAlive, int* value) {
  const AwaitGuard guard = db->guard();
  QCoro::Task<int> job = db->run([](SQLite::Database& c) {
    QThread::msleep(50);  // still running when the store is closed
    return c.execAndGet("SELECT 41 + 1").getInt();
  });
  *value = co_await std::move(job);
  *storeAlive = guard.holds();
}

}  // namespace

class AppDatabaseTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The work runs on the store's thread; its value or its failure reaches the caller on the
  // caller's own thread.
  void resultsAndFailuresReachTheCallersThread() {
    test::TempDatabase temp;
    QThread* const caller = QThread::currentThread();

    QThread* workedOn = nullptr;
    const int value = await(temp.db->run([&workedOn](SQLite::Database& c) {
      workedOn = QThread::currentThread();
      return c.execAndGet("SELECT 6 * 7").getInt();
    }));
    QCOMPARE(value, 42);
    QVERIFY(workedOn != nullptr);
    QVERIFY(workedOn != caller);

    // A failing statement and a thrown exception both arrive as they were thrown; a failed
    // transaction leaves nothing behind.
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                             await(temp.db->run([](SQLite::Database& c) { c.exec("SELECT * FROM missing"); })));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, await(temp.db->transaction([](SQLite::Database& c) {
                               c.exec("INSERT INTO order_types (id, name, user_id) VALUES (1, 'Dine in', 1)");
                               throw std::logic_error("refused");
                             })));
    QCOMPARE(await(temp.db->run(
                 [](SQLite::Database& c) { return c.execAndGet("SELECT COUNT(*) FROM order_types").getInt(); })),
             0);
    QCOMPARE(QThread::currentThread(), caller);

    // A store whose file cannot be opened (its folder is a plain file, so it cannot be made) fails
    // every job the same way.
    QFile blocker(temp.dir.filePath(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppDatabase broken(temp.dir.filePath(QStringLiteral("not-a-folder/velto_pos.sqlite")));
    QVERIFY_THROWS_EXCEPTION(std::exception, await(broken.run([](SQLite::Database&) {})));
    QVERIFY_THROWS_EXCEPTION(std::exception, await(broken.run([](SQLite::Database&) {})));
  }

  // Jobs started one after the other, without waiting, run in that order and resume their callers
  // in that order, failures included.
  void jobsRunAndResumeInOrder() {
    test::TempDatabase temp;
    auto trace = std::make_shared<Trace>();
    std::vector<int> expected;
    QStringList answers;
    std::vector<std::shared_ptr<test::detail::Completion<void>>> pending;
    for (int n = 0; n < 30; ++n) {
      pending.push_back(test::start(traced(temp.db.get(), trace, n)));
      expected.push_back(n);
      answers << (n % 3 == 2 ? QStringLiteral("job %1 failed").arg(n) : QString::number(n));
    }
    QVERIFY(test::waitUntil([&pending] { return pending.back()->done; }));
    for (const auto& completion : pending) {
      QVERIFY(completion->done);
      QVERIFY(!completion->error);
    }
    QCOMPARE(trace->ran, expected);
    QCOMPARE(trace->resumed, expected);
    QCOMPARE(QStringList(trace->answer.begin(), trace->answer.end()), answers);
    for (QThread* thread : trace->resumedOn) {
      QCOMPARE(thread, QThread::currentThread());
    }
    // Of the failed jobs (2, 5, ..., 29) the five odd ones ran in a transaction and left no row.
    const int rows = await(
        temp.db->run([](SQLite::Database& c) { return c.execAndGet("SELECT COUNT(*) FROM order_types").getInt(); }));
    QCOMPARE(rows, 30 - 5);
  }

  // Closing the store waits for the job that is running; its caller is resumed afterwards, on its
  // own turn, with the result, and can tell that the store is gone.
  void callerResumesAfterTheStoreClosed() {
    auto temp = std::make_unique<test::TempDatabase>();
    auto storeAlive = std::make_shared<std::optional<bool>>();
    int value = 0;
    auto completion = test::start(awaitAcrossClose(temp->db.get(), storeAlive, &value));
    QThread::msleep(10);
    temp->db.reset();
    QVERIFY(!completion->done);  // not resumed from inside the store's destructor
    QVERIFY(test::waitUntil([&completion] { return completion->done; }));
    QVERIFY(!completion->error);
    QCOMPARE(value, 42);
    QCOMPARE(*storeAlive, std::optional<bool>(false));
  }

  // At shutdown every store is closed before the program destroys what running jobs may use: the
  // close waits for the running job and runs the queued one (its write is kept); a job started
  // afterwards never runs and its caller is never resumed.
  void closingAllStoresEndsTheirJobsFirst() {
    test::TempDatabase temp;
    // Stands for the objects and statics that go once the store is closed.
    auto* ran = new std::vector<int>();
    std::atomic<bool> started = false;
    auto running = test::start(temp.db->run([ran, &started](SQLite::Database&) {
      started = true;
      QThread::msleep(100);
      ran->push_back(1);
    }));
    auto queued = test::start(temp.db->transaction([ran](SQLite::Database& c) {
      c.exec("INSERT INTO order_types (id, name, user_id) VALUES (1, 'Dine in', 1)");
      ran->push_back(2);
    }));
    while (!started) {
      QThread::msleep(1);
    }
    AppDatabase::closeAll();
    const std::vector<int> ranBeforeTheClose = *ran;
    delete ran;
    QCOMPARE(ranBeforeTheClose, (std::vector<int>{1, 2}));
    QVERIFY(test::waitUntil([&] { return running->done && queued->done; }));
    QVERIFY(!running->error);
    QVERIFY(!queued->error);

    bool ranLate = false;
    auto late = test::start(temp.db->run([&ranLate](SQLite::Database&) { ranLate = true; }));
    QTest::qWait(50);
    QVERIFY(!ranLate);
    QVERIFY(!late->done);

    AppDatabase reopened(temp.path);
    QCOMPARE(await(reopened.run(
                 [](SQLite::Database& c) { return c.execAndGet("SELECT COUNT(*) FROM order_types").getInt(); })),
             1);
  }
};

VELTO_TEST_CLASS(AppDatabaseTest);
#include "app_database_test.moc"
