#pragma once

#include "core/database/table_spec.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace velto {

// One row of "sync_queue": an order operation saved locally that still has to reach the server.
struct SyncQueueItem {
  static inline const QString pending = QStringLiteral("PENDING");
  static inline const QString inProgress = QStringLiteral("IN_PROGRESS");
  static inline const QString failed = QStringLiteral("FAILED");
  static constexpr int maxAttempts = 5;

  qint64 id = 0;
  QString entityType;
  qint64 localEntityId = 0;
  // Present in the schema; nothing writes it (a queued creation's key is its order's "uuid").
  std::optional<QString> serverId;
  QString action;
  qint64 retryCount = 0;
  QString status;
  std::optional<QString> lastError;
  QDateTime createdAt;

  bool operator==(const SyncQueueItem&) const = default;
  QJsonObject toJson() const;
  QString toString() const;
  static SyncQueueItem read(SQLite::Statement& statement);
};

namespace SyncQueueCompanion {
// Entity type, local entity id and action; status "PENDING", retry count 0 and the current time come
// from the column defaults.
db::Companion insert(const QString& entityType, qint64 localEntityId, const QString& action);
}  // namespace SyncQueueCompanion

namespace sync_queue_table {

std::vector<SyncQueueItem> pendingRows(SQLite::Database& db);
std::vector<SyncQueueItem> allRows(SQLite::Database& db);
void setStatus(SQLite::Database& db, qint64 id, const QString& status);
void deleteRow(SQLite::Database& db, qint64 id);
// Rows that gave up ("FAILED"): their orders never reached the server.
int failedCount(SQLite::Database& db);
// Records a failed attempt: retry count, "PENDING" below five attempts and "FAILED" at five.
void writeFailure(SQLite::Database& db, qint64 id, qint64 retryCount, const QString& error);
// Rows left "IN_PROGRESS" by an earlier run (a crash during a send, or a failure write-back that
// failed) count as one failed attempt each. Returns the rows that this made "FAILED". Runs in one
// transaction.
std::vector<SyncQueueItem> recoverInterrupted(SQLite::Database& db, const QString& error);

}  // namespace sync_queue_table

}  // namespace velto
