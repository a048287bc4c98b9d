#include "core/services/sync_queue_processor.h"

#include "core/database/app_database.h"
#include "core/database/table_spec.h"
#include "core/logging/log_categories.h"
#include "core/utils/detach.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>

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

using OrderRows = std::optional<OrderSyncHandler::OrderRows>;

QString entityKey(const SyncQueueItem& row) {
  return row.entityType + QLatin1Char('_') + QString::number(row.localEntityId);
}

// A row's first trip to the store: mark it in progress and read what it sends. The row's own
// bookkeeping is safe to lose in a power cut (the row is then sent again under the same key), so it
// is not synced to disk on its own.
QCoro::Task<OrderRows> beginRow(AppDatabase* db, const SyncQueueItem& row) {
  const qint64 rowId = row.id;
  const qint64 localId = row.localEntityId;
  const bool isOrder = row.entityType == QLatin1String("ORDER");
  return db->run([rowId, localId, isOrder](SQLite::Database& connection) -> OrderRows {
    db::RelaxedSync relaxed(connection);
    sync_queue_table::setStatus(connection, rowId, SyncQueueItem::inProgress);
    return isOrder ? OrderSyncHandler::readOrder(connection, localId) : std::nullopt;
  });
}

// Awaits the row's first trip and sends it; returns how to record the server's answer.
QCoro::Task<OrderSyncHandler::Record> sendRow(QCoro::Task<OrderRows> begin, OrderSyncHandler* handler,
                                              SyncQueueItem row, AwaitGuard guard) {
  OrderRows rows = co_await std::move(begin);
  if (!guard || row.entityType != QLatin1String("ORDER")) {
    co_return OrderSyncHandler::Record();  // the store closed meanwhile, or nothing to send
  }
  QCoro::Task<OrderSyncHandler::Record> send = handler->send(std::move(row), std::move(rows));
  OrderSyncHandler::Record record = co_await std::move(send);
  co_return record;
}

// A row's last trip: the server's answer is recorded exactly when the row is deleted, in one commit.
// A power cut before it sends the row again under the same key, and the server answers with what
// it already did.
QCoro::Task<> finishRow(AppDatabase* db, qint64 rowId, OrderSyncHandler::Record record) {
  return db->run([rowId, record](SQLite::Database& connection) {
    db::RelaxedSync relaxed(connection);
    SQLite::Transaction transaction(connection, SQLite::TransactionBehavior::IMMEDIATE);
    if (record) {
      record(connection);
    }
    sync_queue_table::deleteRow(connection, rowId);
    transaction.commit();
  });
}

// Awaits `task` and gives its value or its failure instead of throwing it.
template <typename T>
struct Captured {
  std::optional<T> value;
  std::exception_ptr failure;
};
template <typename T>
QCoro::Task<Captured<T>> capture(QCoro::Task<T> task) {
  Captured<T> captured;
  try {
    captured.value.emplace(co_await std::move(task));
  } catch (...) {
    captured.failure = std::current_exception();
  }
  co_return captured;
}

// Awaits `task` and gives its failure, if any, instead of throwing it.
struct Failure {
  std::exception_ptr error;
};
QCoro::Task<Failure> captureFailure(QCoro::Task<> task) {
  Failure failure;
  try {
    co_await std::move(task);
  } catch (...) {
    failure.error = std::current_exception();
  }
  co_return failure;
}

// What one pass has done so far.
struct PassState {
  SyncPassResult result;
  QSet<QString> failedKeys;  // entities whose later rows wait for the next pass
};

// Counts a failed attempt of `row` and writes it back: one more retry, "FAILED" at the fifth. A
// failure here ends the pass; the row stays "IN_PROGRESS" and the next pass counts it.
QCoro::Task<> recordFailure(AppDatabase* db, PassState* state, SyncQueueItem row, std::exception_ptr failure) {
  const AwaitGuard guard = db->guard();
  state->failedKeys.insert(entityKey(row));
  ++state->result.failedAttempts;
  const qint64 rowId = row.id;
  const qint64 attempts = row.retryCount + 1;
  const QString error = SyncQueueProcessor::describeFailure(failure);
  QCoro::Task<> write = db->run([rowId, attempts, error](SQLite::Database& connection) {
    sync_queue_table::writeFailure(connection, rowId, attempts, error);
  });
  co_await std::move(write);
  if (!guard) {
    co_return;
  }
  if (attempts >= SyncQueueItem::maxAttempts) {
    row.retryCount = attempts;
    row.status = SyncQueueItem::failed;
    row.lastError = error;
    reportFailedRow(row);
    state->result.newlyFailed.push_back(row);
  }
}

// A sent row whose last trip to the store has been started but not yet awaited.
struct Closing {
  SyncQueueItem row;
  QCoro::Task<Failure> commit;
};

// Awaits the row's last trip and counts the row as sent or failed.
QCoro::Task<> settle(AppDatabase* db, PassState* state, Closing closing) {
  const AwaitGuard guard = db->guard();
  const std::exception_ptr failure = (co_await std::move(closing.commit)).error;
  if (!guard) {
    co_return;
  }
  if (!failure) {
    ++state->result.sent;
    co_return;
  }
  QCoro::Task<> record = recordFailure(db, state, std::move(closing.row), failure);
  co_await std::move(record);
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
  const AwaitGuard guard = db->guard();
  const QString interrupted = interruptedError;
  QCoro::Task<std::vector<SyncQueueItem>> recover = db->run([interrupted](SQLite::Database& connection) {
    return sync_queue_table::recoverInterrupted(connection, interrupted);
  });
  result.newlyFailed = co_await std::move(recover);
  if (!guard) {
    co_return result;
  }
  for (const SyncQueueItem& row : result.newlyFailed) {
    reportFailedRow(row);
  }

  QCoro::Task<std::vector<SyncQueueItem>> read =
      db->run([](SQLite::Database& connection) { return sync_queue_table::pendingRows(connection); });
  std::vector<SyncQueueItem> rows = co_await std::move(read);
  if (!guard) {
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
    if (!guard) {
      co_return result;
    }
  }
  PassState state;
  state.result = std::move(result);
  // A sent row's last trip to the store is awaited only after the next row's first trip has been
  // started, so both reach the store's thread together. A row of the same entity waits for it.
  std::optional<Closing> closing;

  for (const SyncQueueItem& row : rows) {
    const QString key = entityKey(row);
    if (closing && entityKey(closing->row) == key) {
      QCoro::Task<> settled = settle(db, &state, std::move(*closing));
      closing.reset();
      co_await std::move(settled);
      if (!guard) {
        co_return state.result;
      }
    }
    if (state.failedKeys.contains(key)) {
      ++state.result.skipped;
      continue;
    }
    QCoro::Task<OrderRows> begin = beginRow(db, row);
    if (closing) {
      QCoro::Task<> settled = settle(db, &state, std::move(*closing));
      closing.reset();
      co_await std::move(settled);
      if (!guard) {
        co_return state.result;
      }
    }
    QCoro::Task<Captured<OrderSyncHandler::Record>> attempt = capture(sendRow(std::move(begin), &handler, row, guard));
    Captured<OrderSyncHandler::Record> sent = co_await std::move(attempt);
    if (!guard) {
      co_return state.result;
    }
    if (sent.failure) {
      QCoro::Task<> record = recordFailure(db, &state, row, sent.failure);
      co_await std::move(record);
      if (!guard) {
        co_return state.result;
      }
      continue;
    }
    closing = Closing{row, captureFailure(finishRow(db, row.id, std::move(*sent.value)))};
  }
  if (closing) {
    QCoro::Task<> settled = settle(db, &state, std::move(*closing));
    closing.reset();
    co_await std::move(settled);
  }
  co_return state.result;
}

}  // namespace velto
