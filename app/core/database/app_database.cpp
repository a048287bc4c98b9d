#include "core/database/app_database.h"

#include "core/utils/private_file.h"

#include "core/database/schema.h"
#include "core/database/table_spec.h"
#include "core/logging/log_categories.h"

#include <QDir>
#include <QObject>
#include <QStandardPaths>
#include <QThread>

#include <sqlite3.h>

#include <mutex>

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

namespace db {

std::unique_ptr<SQLite::Database> openDatabase(const QString& path) {
  setTemporaryDirectoryOnce();
  // Orders carry customers' names, phones and addresses: the file is owner-only from its creation
  // on, and SQLite gives its journal files the permissions of the database file.
  ensurePrivateFile(path);
  auto database = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // A committed order must survive a crash or a power cut: write-ahead log, synced on every commit.
  database->exec("PRAGMA journal_mode = WAL");
  database->exec("PRAGMA synchronous = FULL");
  database->setBusyTimeout(5000);
  // Foreign keys are switched on for every connection. The pragma is a no-op inside a transaction,
  // so it runs before the schema step.
  execSchemaStatement(*database, QStringLiteral("PRAGMA foreign_keys = ON;"));

  const int stored = database->execAndGet("PRAGMA user_version").getInt();
  if (stored != kSchemaVersion) {
    // Creation or upgrade and the version mark commit together: an interrupted step leaves the file
    // exactly as it was, and the next open runs the same steps again.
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
    execSchemaStatement(*database, QStringLiteral("PRAGMA user_version = %1;").arg(kSchemaVersion));
    transaction.commit();
    qCInfo(lcDatabase) << "schema" << (stored == 0 ? "created" : "upgraded from version") << stored << "to"
                       << kSchemaVersion;
  }
  return database;
}

}  // namespace db

struct AppDatabase::Worker : QObject {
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
};

QString AppDatabase::defaultPath() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) {
    return {};
  }
  return QDir(documents).filePath(fileName());
}

AppDatabase::AppDatabase(QString path) : m_path(path.isEmpty() ? defaultPath() : std::move(path)) {
  m_thread = new QThread();
  m_thread->setObjectName(QStringLiteral("velto-database"));
  m_worker = new Worker();
  m_worker->path = m_path;
  m_worker->moveToThread(m_thread);
  m_thread->start();
}

AppDatabase::~AppDatabase() {
  QMetaObject::invokeMethod(
      m_worker, [worker = m_worker] { worker->close(); }, Qt::BlockingQueuedConnection);
  m_thread->quit();
  m_thread->wait();
  delete m_worker;
  delete m_thread;
}

void AppDatabase::post(std::function<void(SQLite::Database*, std::exception_ptr)> job) {
  QMetaObject::invokeMethod(
      m_worker,
      [worker = m_worker, job = std::move(job)] {
        const std::exception_ptr error = worker->ensureOpen();
        db::ScopedStatementCache statements(worker->statements.get());
        job(worker->database.get(), error);
      },
      Qt::QueuedConnection);
}

void AppDatabase::setMigrationObserver(MigrationObserver observer) {
  std::lock_guard lock(g_observerMutex);
  g_observer = std::move(observer);
}

}  // namespace velto
