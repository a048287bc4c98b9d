#include "core/services/sync_queue_processor.h"

#include "core/database/app_database.h"
#include "core/database/table_spec.h"
#include "core/logging/log_categories.h"
#include "core/utils/detach.h"

#include <SQLiteCpp/Exception.h>

#include <QSet>

namespace velto {

namespace {

void reportFailedRow(const SyncQueueItem& row) {
  // The last error stays in the row: a server's answer may repeat the order's input (the customer's
  // name, phone and address), so neither the log nor the report carries it.
  const QString description = QStringLiteral("Sync queue row %1 (%2 %3 %4) gave up after %5 attempts")
                                  .arg(row.id)
                                  .arg(row.entityType, row.action)
                                  .arg(row.localEntityId)
                                  .arg(row.retryCount);
  qCWarning(lcSync).noquote() << description;
  reportUnhandledError(description, QStringLiteral("sync queue"));
}

// One row's work: mark it in progress, hand it to its handler, delete it. Failures leave the task.
QCoro::Task<> runRow(AppDatabase* db, OrderSyncHandler* handler, SyncQueueItem row) {
  const qint64 rowId = row.id;
  // The row's own bookkeeping is safe to lose in a power cut (the row is then sent again under the
  // same key), so it is not synced to disk on its own.
  QCoro::Task<> mark = db->run([rowId](SQLite::Database& connection) {
    db::RelaxedSync relaxed(connection);
    sync_queue_table::setStatus(connection, rowId, SyncQueueItem::inProgress);
  });
  co_await std::move(mark);
  if (row.entityType == QLatin1String("ORDER")) {
    QCoro::Task<> send = handler->handleOrderSync(std::move(row));
    co_await std::move(send);
  }
  QCoro::Task<> remove = db->run([rowId](SQLite::Database& connection) {
    db::RelaxedSync relaxed(connection);
    sync_queue_table::deleteRow(connection, rowId);
  });
  co_await std::move(remove);
}

// Awaits `task` and gives its failure instead of throwing it.
struct Outcome {
  std::exception_ptr failure;
};
QCoro::Task<Outcome> captureFailure(QCoro::Task<> task) {
  Outcome outcome;
  try {
    co_await std::move(task);
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  co_return outcome;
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
  // The pass may outlive the store (the application closing mid-pass): it stops there.
  const std::weak_ptr<const bool> alive = db->lifetime();
  const QString interrupted = interruptedError;
  QCoro::Task<std::vector<SyncQueueItem>> recover = db->run([interrupted](SQLite::Database& connection) {
    return sync_queue_table::recoverInterrupted(connection, interrupted);
  });
  result.newlyFailed = co_await std::move(recover);
  if (alive.expired()) {
    co_return result;
  }
  for (const SyncQueueItem& row : result.newlyFailed) {
    reportFailedRow(row);
  }

  QCoro::Task<std::vector<SyncQueueItem>> read =
      db->run([](SQLite::Database& connection) { return sync_queue_table::pendingRows(connection); });
  std::vector<SyncQueueItem> rows = co_await std::move(read);
  if (alive.expired()) {
    co_return result;
  }
  OrderSyncHandler handler(db, client, std::move(uuid));

  // Every queued creation gets its key before anything is sent, all in one synced commit: each
  // attempt of a creation, in this pass or after a crash, is sent under the same key.
  std::vector<std::pair<qint64, QString>> keys;
  for (SyncQueueItem& row : rows) {
    if (row.entityType == QLatin1String("ORDER") && row.action == QLatin1String("CREATE") &&
        row.serverId.value_or(QString()).isEmpty()) {
      row.serverId = handler.newCreationKey();
      keys.emplace_back(row.id, *row.serverId);
    }
  }
  if (!keys.empty()) {
    QCoro::Task<> keep = db->transaction([keys](SQLite::Database& connection) {
      for (const auto& [rowId, key] : keys) {
        sync_queue_table::setServerId(connection, rowId, key);
      }
    });
    co_await std::move(keep);
    if (alive.expired()) {
      co_return result;
    }
  }
  QSet<QString> failedKeys;

  for (const SyncQueueItem& row : rows) {
    const QString key = row.entityType + QLatin1Char('_') + QString::number(row.localEntityId);
    if (failedKeys.contains(key)) {
      ++result.skipped;
      continue;
    }
    const qint64 rowId = row.id;
    QCoro::Task<Outcome> attempt = captureFailure(runRow(db, &handler, row));
    const std::exception_ptr failure = (co_await std::move(attempt)).failure;
    if (alive.expired()) {
      co_return result;
    }
    if (!failure) {
      ++result.sent;
      continue;
    }
    failedKeys.insert(key);
    ++result.failedAttempts;
    const qint64 attempts = row.retryCount + 1;
    const QString error = describeFailure(failure);
    // A failure here ends the pass; the row stays "IN_PROGRESS" and the next pass counts it.
    QCoro::Task<> record = db->run([rowId, attempts, error](SQLite::Database& connection) {
      sync_queue_table::writeFailure(connection, rowId, attempts, error);
    });
    co_await std::move(record);
    if (alive.expired()) {
      co_return result;
    }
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
