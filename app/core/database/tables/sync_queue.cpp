/*
 * Keeps the local queue of order operations in the "sync_queue" table and turns its rows into
 * SyncQueueItem values. Queries go through readAll, which builds each item with
 * SyncQueueItem::read; updates bind their values and run on the connection passed in. A row's
 * status text decides its path: pending rows are listed by id, a failure puts the row back to
 * pending or ends it as failed, and deleteRow removes it. recoverInterrupted combines these steps
 * in a transaction for rows that were left mid-send.
 */
#include "core/database/tables/sync_queue.h"

#include "core/database/schema.h"
#include "core/database/statement_values.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QJsonValue>
#include <QStringList>

namespace velto {

namespace {
// Steps the statement to its end, so the caller holds plain copies and may update the same table
// afterwards. No matching rows gives an empty vector.
std::vector<SyncQueueItem> readAll(SQLite::Statement& statement) {
  std::vector<SyncQueueItem> rows;
  while (statement.executeStep()) {
    rows.push_back(SyncQueueItem::read(statement));
  }
  return rows;
}
}  // namespace

// Absent optionals are written as null, so every key is present. The time goes out in milliseconds
// although the column holds seconds: a stored 10 becomes 10000.
QJsonObject SyncQueueItem::toJson() const {
  return QJsonObject{{"id", id},
                     {"entityType", entityType},
                     {"localEntityId", localEntityId},
                     {"serverId", serverId ? QJsonValue(*serverId) : QJsonValue(QJsonValue::Null)},
                     {"action", action},
                     {"retryCount", retryCount},
                     {"status", status},
                     {"lastError", lastError ? QJsonValue(*lastError) : QJsonValue(QJsonValue::Null)},
                     {"createdAt", createdAt.toMSecsSinceEpoch()}};
}

QString SyncQueueItem::toString() const {
  const QStringList fields{"id: " + QString::number(id),
                           "entityType: " + entityType,
                           "localEntityId: " + QString::number(localEntityId),
                           "serverId: " + serverId.value_or(QStringLiteral("null")),
                           "action: " + action,
                           "retryCount: " + QString::number(retryCount),
                           "status: " + status,
                           "lastError: " + lastError.value_or(QStringLiteral("null")),
                           "createdAt: " + createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))};
  return QStringLiteral("SyncQueueItem(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Columns are looked up by name, so their order in the table does not matter.
SyncQueueItem SyncQueueItem::read(SQLite::Statement& s) {
  SyncQueueItem row;
  row.id = db::requiredInt(s, "id");
  row.entityType = db::requiredText(s, "entity_type");
  row.localEntityId = db::requiredInt(s, "local_entity_id");
  row.serverId = db::optionalText(s, "server_id");
  row.action = db::requiredText(s, "action");
  row.retryCount = db::requiredInt(s, "retry_count");
  row.status = db::requiredText(s, "status");
  row.lastError = db::optionalText(s, "last_error");
  row.createdAt = QDateTime::fromSecsSinceEpoch(db::requiredInt(s, "created_at"));
  return row;
}

namespace SyncQueueCompanion {
db::Companion insert(const QString& entityType, qint64 localEntityId, const QString& action) {
  db::Companion companion(db::syncQueueTable());
  companion.set(QStringLiteral("entity_type"), entityType)
      .set(QStringLiteral("local_entity_id"), localEntityId)
      .set(QStringLiteral("action"), action);
  return companion;
}
}  // namespace SyncQueueCompanion

namespace sync_queue_table {

std::vector<SyncQueueItem> pendingRows(SQLite::Database& db) {
  SQLite::Statement statement(db, "SELECT * FROM sync_queue WHERE status = 'PENDING' ORDER BY id ASC");
  return readAll(statement);
}

std::vector<SyncQueueItem> allRows(SQLite::Database& db) {
  SQLite::Statement statement(db, "SELECT * FROM sync_queue ORDER BY id ASC");
  return readAll(statement);
}

// Leaves retry_count and last_error as they were. An id with no row changes nothing and raises no
// error.
void setStatus(SQLite::Database& db, qint64 id, const QString& status) {
  SQLite::Statement statement(db, "UPDATE sync_queue SET status = ? WHERE id = ?");
  statement.bind(1, status.toStdString());
  statement.bind(2, static_cast<int64_t>(id));
  statement.exec();
}

void deleteRow(SQLite::Database& db, qint64 id) {
  SQLite::Statement statement(db, "DELETE FROM sync_queue WHERE id = ?");
  statement.bind(1, static_cast<int64_t>(id));
  statement.exec();
}

int failedCount(SQLite::Database& db) {
  return db.execAndGet("SELECT COUNT(*) FROM sync_queue WHERE status = 'FAILED'").getInt();
}

// `retryCount` is the new total, not an increment, so the caller adds the failed attempt first: 4
// leaves the row pending for another try, 5 makes it failed.
void writeFailure(SQLite::Database& db, qint64 id, qint64 retryCount, const QString& error) {
  SQLite::Statement statement(db, "UPDATE sync_queue SET retry_count = ?, status = ?, last_error = ? WHERE id = ?");
  statement.bind(1, static_cast<int64_t>(retryCount));
  statement.bind(
      2, (retryCount >= SyncQueueItem::maxAttempts ? SyncQueueItem::failed : SyncQueueItem::pending).toStdString());
  statement.bind(3, error.toStdString());
  statement.bind(4, static_cast<int64_t>(id));
  statement.exec();
}

std::vector<SyncQueueItem> recoverInterrupted(SQLite::Database& db, const QString& error) {
  // IMMEDIATE takes the write lock before the select, so no other connection can change the rows
  // between reading and updating them. SQLite does not nest BEGIN, so the caller must not have a
  // transaction open. An exception before commit rolls back every row.
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement select(db, "SELECT * FROM sync_queue WHERE status = 'IN_PROGRESS' ORDER BY id ASC");
  std::vector<SyncQueueItem> interrupted = readAll(select);
  std::vector<SyncQueueItem> nowFailed;
  for (SyncQueueItem& row : interrupted) {
    row.retryCount += 1;
    writeFailure(db, row.id, row.retryCount, error);
    // The copy is brought in line with what writeFailure stored, since it is returned without
    // being read again. A row at 4 retries becomes 5 and is returned as failed; one at 0 becomes
    // 1, goes back to pending and is left out.
    if (row.retryCount >= SyncQueueItem::maxAttempts) {
      row.status = SyncQueueItem::failed;
      row.lastError = error;
      nowFailed.push_back(row);
    }
  }
  transaction.commit();
  return nowFailed;
}

}  // namespace sync_queue_table

}  // namespace velto
