#include "core/services/sync_queue_processor.h"

#include "core/database/app_database.h"
#include "core/database/table_spec.h"
#include "core/utils/detach.h"

#include <SQLiteCpp/Exception.h>

#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcSync, "velto.sync")

namespace velto {

namespace {

void reportFailedRow(const SyncQueueItem& row) {
  const QString description = QStringLiteral("Sync queue row %1 (%2 %3 %4) gave up after %5 attempts: %6")
                                  .arg(row.id)
                                  .arg(row.entityType, row.action)
                                  .arg(row.localEntityId)
                                  .arg(row.retryCount)
                                  .arg(row.lastError.value_or(QString()));
  qCWarning(lcSync).noquote() << description;
  reportUnhandledError(description, QStringLiteral("sync queue"));
}

}  // namespace

QString SyncQueueProcessor::describeFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const SQLite::Exception& failure) {
    return QString::fromUtf8(failure.what());
  } catch (const db::InvalidDataError& failure) {
    return QString::fromUtf8(failure.what());
  } catch (const std::exception& failure) {
    return QStringLiteral("Exception: ") + QString::fromUtf8(failure.what());
  } catch (...) {
    return QStringLiteral("Exception: unknown error");
  }
}

QCoro::Task<SyncPassResult> SyncQueueProcessor::processSyncQueue(AppDatabase* db, SyncGraphQLClient* client,
                                                                 OrderSyncHandler::UuidGenerator uuid) {
  SyncPassResult result;
  const QString interrupted = interruptedError;
  result.newlyFailed = co_await db->run(
      [interrupted](SQLite::Database& connection) { return sync_queue_table::recoverInterrupted(connection, interrupted); });
  for (const SyncQueueItem& row : result.newlyFailed) {
    reportFailedRow(row);
  }

  const std::vector<SyncQueueItem> rows =
      co_await db->run([](SQLite::Database& connection) { return sync_queue_table::pendingRows(connection); });
  OrderSyncHandler handler(db, client, std::move(uuid));
  QSet<QString> failedKeys;

  for (const SyncQueueItem& row : rows) {
    const QString key = row.entityType + QLatin1Char('_') + QString::number(row.localEntityId);
    if (failedKeys.contains(key)) {
      ++result.skipped;
      continue;
    }
    const qint64 rowId = row.id;
    std::exception_ptr failure;
    try {
      co_await db->run([rowId](SQLite::Database& connection) {
        sync_queue_table::setStatus(connection, rowId, SyncQueueItem::inProgress);
      });
      if (row.entityType == QLatin1String("ORDER")) {
        co_await handler.handleOrderSync(row);
      }
      co_await db->run([rowId](SQLite::Database& connection) { sync_queue_table::deleteRow(connection, rowId); });
      ++result.sent;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      continue;
    }
    failedKeys.insert(key);
    ++result.failedAttempts;
    const qint64 attempts = row.retryCount + 1;
    const QString error = describeFailure(failure);
    // A failure here ends the pass; the row stays "IN_PROGRESS" and the next pass counts it.
    co_await db->run([rowId, attempts, error](SQLite::Database& connection) {
      sync_queue_table::writeFailure(connection, rowId, attempts, error);
    });
    if (attempts >= SyncQueueItem::maxAttempts) {
      SyncQueueItem failedRow = row;
      failedRow.retryCount = attempts;
      failedRow.status = SyncQueueItem::failed;
      failedRow.lastError = error;
      reportFailedRow(failedRow);
      result.newlyFailed.push_back(failedRow);
    }
  }
  co_return result;
}

}  // namespace velto
