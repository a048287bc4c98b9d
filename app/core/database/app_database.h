#pragma once

#include "core/utils/await_guard.h"
#include "core/utils/detach.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

class QThread;
class QObject;

namespace velto {

namespace db_detail {
// Where a finished job resumes its caller: the awaiting thread's event loop, on a queued turn.
class CallerThread;
std::shared_ptr<CallerThread> currentCallerThread();
// Queues `resume` on `thread`'s event loop; dropped when that thread has ended.
void resumeOn(const std::shared_ptr<CallerThread>& thread, std::function<void()> resume);
}  // namespace db_detail

// The local store: one SQLite file owned by one worker thread. `co_await db.run(work)` runs
// `work(SQLite::Database&)` on that thread and resumes on the caller's thread with its result or its
// exception. Jobs run in the order they were started, and callers are resumed in that order too.
// The file is opened, and its schema created or upgraded, by the first statement.
// Once the store is closed (close(), closeAll() or its destructor) a job started later never runs and
// its caller is never resumed: at exit, nothing runs on behalf of objects that are going away.
class AppDatabase {
 public:
  static constexpr int schemaVersion = 6;
  static QString fileName() { return QStringLiteral("velto_pos.sqlite"); }
  // "<Documents>/velto_pos.sqlite", or empty when the documents folder cannot be determined.
  static QString defaultPath();

  // `path` empty: the file in the user's documents folder.
  explicit AppDatabase(QString path = {});
  ~AppDatabase();
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  const QString& path() const { return m_path; }

  // Runs the jobs already started to their end, closes the connection and ends the store's thread;
  // returns once it has ended. Later jobs are refused as above. Safe to call more than once.
  void close();
  // Closes every store of the process. The program calls it at shutdown, before the objects and
  // statics that running jobs may use are destroyed: no store's thread outlives that point.
  static void closeAll();

  // Stops holding with the store: work that may resume after the store is gone tests it after each
  // suspension before it touches the store again.
  AwaitGuard guard() const { return m_awaits.guard(); }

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
  // One job's result, shared by the worker that fills it and the caller that awaits it.
  template <typename Stored>
  struct Outcome {
    std::optional<Stored> value;
    std::exception_ptr error;
    // The awaiting coroutine; only read and written on the caller's thread. Cleared when the
    // awaiting frame goes away first, so a late result never resumes freed memory.
    std::coroutine_handle<> waiter;
  };

  template <typename Stored, typename F>
  class Job;

  // Runs `job` on the worker thread after making sure the file is open. Refused once the store is
  // closed: `job` is then destroyed unrun, on the calling thread.
  void post(std::function<void(SQLite::Database*, std::exception_ptr)> job);
  struct Worker;

  QString m_path;
  QThread* m_thread = nullptr;
  Worker* m_worker = nullptr;
  AwaitScope m_awaits;
};

// One call of run(): posts the work when the caller suspends; the worker fills the outcome and queues the caller's
// resumption on the caller's own thread.
template <typename Stored, typename F>
class AppDatabase::Job {
 public:
  Job(AppDatabase* db, F work) : m_db(db), m_work(std::move(work)) {}
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  ~Job() {
    if (m_outcome) {
      m_outcome->waiter = nullptr;
    }
  }

  // Resumes the caller once; destroyed without having run, it parks the caller.
  struct Resumption {
    explicit Resumption(std::shared_ptr<Outcome<Stored>> job) : outcome(std::move(job)) {}
    Resumption(const Resumption&) = delete;
    Resumption& operator=(const Resumption&) = delete;
    ~Resumption() {
      if (const std::coroutine_handle<> waiter = std::exchange(outcome->waiter, nullptr)) {
        parkForever(waiter);
      }
    }
    void run() {
      if (const std::coroutine_handle<> waiter = std::exchange(outcome->waiter, nullptr)) {
        waiter.resume();
      }
    }
    std::shared_ptr<Outcome<Stored>> outcome;
  };

  // `co_await job.wait()`: the awaiter only refers to the job, so nothing is copied.
  struct Awaiter {
    Job* job;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) { job->start(caller); }
    Stored await_resume() { return job->result(); }
  };
  Awaiter wait() { return Awaiter{this}; }

 private:
  void start(std::coroutine_handle<> caller) {
    m_outcome = std::make_shared<Outcome<Stored>>();
    m_outcome->waiter = caller;
    // Owned by the posted job from the start: a job that is destroyed unrun (the store was closed
    // first) parks its caller as well.
    auto resumption = std::make_shared<Resumption>(m_outcome);
    m_db->post([resumption = std::move(resumption), thread = db_detail::currentCallerThread(),
                work = std::move(m_work)](SQLite::Database* db, std::exception_ptr openError) mutable {
      Outcome<Stored>& outcome = *resumption->outcome;
      if (openError) {
        outcome.error = openError;
      } else {
        try {
          if constexpr (std::is_same_v<Stored, std::monostate>) {
            work(*db);
            outcome.value.emplace();
          } else {
            outcome.value.emplace(work(*db));
          }
        } catch (...) {
          outcome.error = std::current_exception();
        }
      }
      // A resumption that is dropped unrun (its thread's event loop has ended, as at exit) parks its
      // caller instead: the frame stays reachable and is never run.
      db_detail::resumeOn(thread, [resumption = std::move(resumption)] { resumption->run(); });
    });
  }

  Stored result() {
    if (m_outcome->error) {
      std::rethrow_exception(m_outcome->error);
    }
    return std::move(*m_outcome->value);
  }

  AppDatabase* m_db;
  F m_work;
  std::shared_ptr<Outcome<Stored>> m_outcome;
};

template <typename F>
auto AppDatabase::run(F work) -> QCoro::Task<std::invoke_result_t<F&, SQLite::Database&>> {
  using R = std::invoke_result_t<F&, SQLite::Database&>;
  using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
  // A named awaiter: its result and its captures are destroyed once also when the job throws.
  Job<Stored, F> job(this, std::move(work));
  if constexpr (std::is_void_v<R>) {
    co_await job.wait();
  } else {
    Stored result = co_await job.wait();
    co_return std::move(result);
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
