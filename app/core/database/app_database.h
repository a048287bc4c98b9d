#pragma once

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QPromise>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QThread;
class QObject;

namespace velto {

// The local store: one SQLite file owned by one worker thread. `co_await db.run(work)` runs
// `work(SQLite::Database&)` on that thread and resumes on the caller's thread with its result or its
// exception. The file is opened, and its schema created or upgraded, by the first statement.
class AppDatabase {
 public:
  static constexpr int schemaVersion = 2;
  static QString fileName() { return QStringLiteral("velto_pos.sqlite"); }
  // "<Documents>/velto_pos.sqlite", or empty when the documents folder cannot be determined.
  static QString defaultPath();

  // `path` empty: the file in the user's documents folder.
  explicit AppDatabase(QString path = {});
  ~AppDatabase();
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  const QString& path() const { return m_path; }

  // Expires with the store: work that may resume after the store is gone checks it after each
  // suspension before it touches the store again.
  std::weak_ptr<const bool> lifetime() const { return m_lifetime; }

  template <typename F>
  auto run(F work) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>>;

  // Like run(), inside one transaction: committed when `work` returns, rolled back when it throws.
  template <typename F>
  auto transaction(F work) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>>;

  // Test hook: called with each schema statement before the open step runs it; throwing from it
  // interrupts the step as a crash or a failing statement would.
  using MigrationObserver = std::function<void(const QString& statement)>;
  static void setMigrationObserver(MigrationObserver observer);

 private:
  template <typename R>
  struct Outcome {
    std::optional<R> value;
    std::exception_ptr error;
  };

  // Runs `job` on the worker thread after making sure the file is open.
  void post(std::function<void(SQLite::Database*, std::exception_ptr)> job);
  struct Worker;

  QString m_path;
  QThread* m_thread = nullptr;
  Worker* m_worker = nullptr;
  std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};

template <typename F>
auto AppDatabase::run(F work) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> {
  using R = std::invoke_result_t<F&, SQLite::Database&>;
  using Stored = std::conditional_t<std::is_void_v<R>, bool, R>;
  auto promise = std::make_shared<QPromise<std::shared_ptr<Outcome<Stored>>>>();
  QFuture<std::shared_ptr<Outcome<Stored>>> future = promise->future();
  promise->start();
  post([promise, work = std::move(work)](SQLite::Database* db, std::exception_ptr openError) mutable {
    auto outcome = std::make_shared<Outcome<Stored>>();
    if (openError) {
      outcome->error = openError;
    } else {
      try {
        if constexpr (std::is_void_v<R>) {
          work(*db);
          outcome->value = true;
        } else {
          outcome->value.emplace(work(*db));
        }
      } catch (...) {
        outcome->error = std::current_exception();
      }
    }
    promise->addResult(outcome);
    promise->finish();
  });
  std::shared_ptr<Outcome<Stored>> outcome = co_await future;
  if (outcome->error) {
    std::rethrow_exception(outcome->error);
  }
  if constexpr (!std::is_void_v<R>) {
    co_return std::move(*outcome->value);
  }
}

template <typename F>
auto AppDatabase::transaction(F work) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> {
  using R = std::invoke_result_t<F&, SQLite::Database&>;
  return run([work = std::move(work)](SQLite::Database& db) mutable -> R {
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    if constexpr (std::is_void_v<R>) {
      work(db);
      transaction.commit();
    } else {
      R result = work(db);
      transaction.commit();
      return result;
    }
  });
}

namespace db {
// Opens (creating if needed) and migrates a connection as the worker does; used by the worker and by
// tools that work on the file without the worker.
std::unique_ptr<SQLite::Database> openDatabase(const QString& path);
}  // namespace db

}  // namespace velto
