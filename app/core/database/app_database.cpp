#include "core/database/app_database.h"

#include "core/utils/private_file.h"

#include "core/database/schema.h"
#include "core/database/table_spec.h"
#include "core/logging/log_categories.h"

#include <QDir>
#include <QObject>
#include <QStandardPaths>
#include <QThread>

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace velto {

namespace {

std::mutex g_observerMutex;
AppDatabase::MigrationObserver g_observer;

void notifyObserver(const QString& statement) {
  AppDatabase::MigrationObserver observer;
  {
    std::lock_guard lock(g_observerMutex);
    observer = g_observer;
  }
  if (observer) {
    observer(statement);
  }
}

void execSchemaStatement(SQLite::Database& db, const QString& statement) {
  notifyObserver(statement);
  db.exec(statement.toStdString());
}

// Once per process: SQLite's temporary files go to the platform's temporary folder.
void setTemporaryDirectoryOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (!folder.isEmpty()) {
      sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(folder).toUtf8().constData());
    }
  });
}

}  // namespace

namespace db_detail {

// A context object living on one thread; jobs queue their callers' resumption to it. The worker
// reaches it under the mutex, so a thread that ends (and takes its context with it) is never posted
// to afterwards; resumptions already queued are dropped with the context.
class CallerThread {
 public:
  std::mutex mutex;
  QObject* context = nullptr;
};

namespace {
struct ThreadContext {
  std::shared_ptr<CallerThread> thread = std::make_shared<CallerThread>();
  ThreadContext() { thread->context = new QObject(); }
  ~ThreadContext() {
    QObject* context = nullptr;
    {
      std::lock_guard lock(thread->mutex);
      context = std::exchange(thread->context, nullptr);
    }
    delete context;
  }
};
}  // namespace

std::shared_ptr<CallerThread> currentCallerThread() {
  thread_local ThreadContext current;
  return current.thread;
}

void resumeOn(const std::shared_ptr<CallerThread>& thread, std::function<void()> resume) {
  std::lock_guard lock(thread->mutex);
  if (thread->context) {
    QMetaObject::invokeMethod(thread->context, std::move(resume), Qt::QueuedConnection);
  }
}

}  // namespace db_detail

namespace db {

std::unique_ptr<SQLite::Database> openDatabase(const QString& path) {
  setTemporaryDirectoryOnce();
  // Orders carry customers' names, phones and addresses: the file is owner-only from its creation
  // on, and SQLite gives its journal files the permissions of the database file.
  ensurePrivateFile(path);
  // The connection is used by one thread at a time (the store's worker), so SQLite's own locking
  // of every call is left out.
  auto database = std::make_unique<SQLite::Database>(
      path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
  // A committed order must survive a crash or a power cut: write-ahead log, synced on every commit.
  database->exec("PRAGMA journal_mode = WAL");
  database->exec("PRAGMA synchronous = FULL");
  database->setBusyTimeout(5000);
  // Foreign keys are switched on for every connection. The pragma is a no-op inside a transaction,
  // so it runs before the schema step.
  execSchemaStatement(*database, QStringLiteral("PRAGMA foreign_keys = ON;"));

  const int stored = database->execAndGet("PRAGMA user_version").getInt();
  if (stored != kSchemaVersion) {
    // Tables are rebuilt with foreign keys off (outside the transaction, where the pragma acts);
    // the rebuilt rows are checked against them before the commit, and they are on again after it.
    const bool rebuilds = stored < kSchemaVersion && upgradeRebuildsTables(stored);
    if (rebuilds) {
      execSchemaStatement(*database, QStringLiteral("PRAGMA foreign_keys = OFF;"));
    }
    try {
      // Creation or upgrade and the version mark commit together: an interrupted step leaves the
      // file exactly as it was, and the next open runs the same steps again.
      SQLite::Transaction transaction(*database, SQLite::TransactionBehavior::IMMEDIATE);
      if (stored == 0) {
        for (const QString& statement : allSchemaStatements()) {
          execSchemaStatement(*database, statement);
        }
      } else if (stored < kSchemaVersion) {
        for (const QString& statement : upgradeStatements(stored)) {
          execSchemaStatement(*database, statement);
        }
      }
      if (rebuilds) {
        SQLite::Statement check(*database, "PRAGMA foreign_key_check");
        if (check.executeStep()) {
          throw std::runtime_error("the upgraded store breaks a foreign key of table " +
                                   check.getColumn(0).getString());
        }
      }
      execSchemaStatement(*database, QStringLiteral("PRAGMA user_version = %1;").arg(kSchemaVersion));
      transaction.commit();
    } catch (...) {
      if (rebuilds) {
        database->exec("PRAGMA foreign_keys = ON");
      }
      throw;
    }
    if (rebuilds) {
      execSchemaStatement(*database, QStringLiteral("PRAGMA foreign_keys = ON;"));
    }
    qCInfo(lcDatabase) << "schema" << (stored == 0 ? "created" : "upgraded from version") << stored << "to"
                       << kSchemaVersion;
  }
  return database;
}

}  // namespace db

// The store's thread: runs posted jobs one at a time, in the order they were posted, until it is
// told to stop and has run every job posted before that.
struct AppDatabase::Worker {
  QString path;
  std::unique_ptr<SQLite::Database> database;
  // The connection's prepared statements; released before the connection closes.
  std::unique_ptr<db::StatementCache> statements;

  void close() {
    statements.reset();
    database.reset();
  }
  std::exception_ptr stickyError;  // a failed schema step or an unknown folder: every statement fails

  std::exception_ptr ensureOpen() {
    if (stickyError) {
      return stickyError;
    }
    if (database) {
      return {};
    }
    if (path.isEmpty()) {
      stickyError = std::make_exception_ptr(std::runtime_error("The documents folder cannot be determined"));
      return stickyError;
    }
    std::unique_ptr<SQLite::Database> opened;
    try {
      ensurePrivateFile(path);
      opened = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    } catch (...) {
      // The file could not be opened: this statement fails, the next one tries again.
      return std::current_exception();
    }
    opened.reset();
    try {
      database = db::openDatabase(path);
      statements = std::make_unique<db::StatementCache>(*database);
    } catch (...) {
      qCWarning(lcDatabase) << "opening the local store failed; every statement of this run fails";
      stickyError = std::current_exception();
      return stickyError;
    }
    return {};
  }

  std::mutex queueMutex;
  std::condition_variable queueChanged;
  std::deque<std::function<void()>> queue;
  bool stopping = false;

  // False, with `job` left untouched, once the worker is stopping.
  bool enqueue(std::function<void()>& job) {
    {
      std::lock_guard lock(queueMutex);
      if (stopping) {
        return false;
      }
      queue.push_back(std::move(job));
    }
    queueChanged.notify_one();
    return true;
  }

  // Refuses later jobs; the thread runs the queued ones, closes the connection and ends.
  void stop() {
    {
      std::lock_guard lock(queueMutex);
      if (stopping) {
        return;
      }
      stopping = true;
      queue.push_back([this] { close(); });
    }
    queueChanged.notify_one();
  }

  void runJobs() {
    std::deque<std::function<void()>> batch;
    for (;;) {
      {
        std::unique_lock lock(queueMutex);
        queueChanged.wait(lock, [this] { return !queue.empty() || stopping; });
        if (queue.empty()) {
          return;  // stopping, and nothing is left
        }
        batch.swap(queue);
      }
      while (!batch.empty()) {
        std::function<void()> job = std::move(batch.front());
        batch.pop_front();
        job();
      }
    }
  }
};

namespace {
class StoreWorkerThread : public QThread {
 public:
  explicit StoreWorkerThread(std::function<void()> body) : m_body(std::move(body)) {}

 protected:
  void run() override { m_body(); }

 private:
  std::function<void()> m_body;
};
}  // namespace

QString AppDatabase::defaultPath() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) {
    return {};
  }
  return QDir(documents).filePath(fileName());
}

namespace {
// The stores of the process, for closeAll(). Never freed: it is used until the process ends.
struct OpenStores {
  std::mutex mutex;
  std::vector<AppDatabase*> stores;
};
OpenStores& openStores() {
  static auto* const stores = new OpenStores();
  return *stores;
}
}  // namespace

AppDatabase::AppDatabase(QString path) : m_path(path.isEmpty() ? defaultPath() : std::move(path)) {
  m_worker = new Worker();
  m_worker->path = m_path;
  m_thread = new StoreWorkerThread([worker = m_worker] { worker->runJobs(); });
  m_thread->setObjectName(QStringLiteral("velto-database"));
  m_thread->start();
  OpenStores& open = openStores();
  std::lock_guard lock(open.mutex);
  open.stores.push_back(this);
}

AppDatabase::~AppDatabase() {
  {
    OpenStores& open = openStores();
    std::lock_guard lock(open.mutex);
    std::erase(open.stores, this);
  }
  close();
  delete m_worker;
  delete m_thread;
}

void AppDatabase::close() {
  // Jobs posted before this run first; then the connection closes and the thread ends.
  m_worker->stop();
  m_thread->wait();
}

void AppDatabase::closeAll() {
  OpenStores& open = openStores();
  // Held throughout, so that no store is destroyed while it is being closed here.
  std::lock_guard lock(open.mutex);
  for (AppDatabase* store : open.stores) {
    store->close();
  }
}

void AppDatabase::post(std::function<void(SQLite::Database*, std::exception_ptr)> job) {
  std::function<void()> run = [worker = m_worker, job = std::move(job)] {
    const std::exception_ptr error = worker->ensureOpen();
    db::ScopedStatementCache statements(worker->statements.get());
    job(worker->database.get(), error);
  };
  if (!m_worker->enqueue(run)) {
    qCDebug(lcDatabase) << "a job started after the local store closed is dropped";
  }
}

void AppDatabase::setMigrationObserver(MigrationObserver observer) {
  std::lock_guard lock(g_observerMutex);
  g_observer = std::move(observer);
}

}  // namespace velto
