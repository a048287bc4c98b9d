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

// Reads what a row sends. Started while the row before it is on its way to the server (a row of
// another entity: nothing that row records changes what this one reads). A change made after the
// read is not lost: an edit queues a row of its own, and a creation's answer is recorded against
// what was sent.
QCoro::Task<OrderRows> readRow(AppDatabase* db, const SyncQueueItem& row) {
  const qint64 localId = row.localEntityId;
  const bool isOrder = row.entityType == QLatin1String("ORDER");
  return db->run([localId, isOrder](SQLite::Database& connection) -> OrderRows {
    return isOrder ? OrderSyncHandler::readOrder(connection, localId) : std::nullopt;
  });
}

// Sends a row whose rows have been read; returns how to record the server's answer.
QCoro::Task<OrderSyncHandler::Record> sendRow(OrderRows rows, OrderSyncHandler* handler, SyncQueueItem row) {
  if (row.entityType != QLatin1String("ORDER")) {
    co_return OrderSyncHandler::Record();  // nothing to send
  }
  QCoro::Task<OrderSyncHandler::Record> send = handler->send(std::move(row), std::move(rows));
  OrderSyncHandler::Record record = co_await std::move(send);
  co_return record;
}

// One trip to the store between two sends: the answer to the row sent last (if any) is recorded
// exactly when that row is deleted, and the row about to be sent (if any) is marked in progress, in
// one commit. The trip is started before the next row goes out and awaited after its answer: jobs
// reach the store in the order they are started, so the mark is in place long before any answer
// (and before the store closes). A power cut before the commit sends the row again under the same
// key, and the server answers with what it already did; the mark is bookkeeping that is safe to
// lose, so the commit is not synced to disk on its own.
QCoro::Task<> betweenRows(AppDatabase* db, std::optional<qint64> finishedRowId, OrderSyncHandler::Record record,
                          std::optional<qint64> nextRowId) {
  return db->run([finishedRowId, record, nextRowId](SQLite::Database& connection) {
    db::RelaxedSync relaxed(connection);
    SQLite::Transaction transaction(connection, SQLite::TransactionBehavior::IMMEDIATE);
    if (finishedRowId) {
      if (record) {
        record(connection);
      }
      sync_queue_table::deleteRow(connection, *finishedRowId);
    }
    if (nextRowId) {
      sync_queue_table::setStatus(connection, *nextRowId, SyncQueueItem::inProgress);
    }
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

// A trip between two sends that has been started but not yet awaited, with the row whose answer it
// records (none when it only marks the next row).
struct Trip {
  std::optional<SyncQueueItem> finished;
  QCoro::Task<Failure> commit;
};

// Awaits a trip and counts the row it finishes as sent or failed. A failed trip changed nothing: the
// row it finishes stays "IN_PROGRESS" until its failure is written back, and the row it marked is
// not marked (it is sent all the same, and its own trip deletes it).
QCoro::Task<> settle(AppDatabase* db, PassState* state, Trip trip) {
  const AwaitGuard guard = db->guard();
  const std::exception_ptr failure = (co_await std::move(trip.commit)).error;
  if (!guard || !trip.finished) {
    co_return;
  }
  if (!failure) {
    ++state->result.sent;
    co_return;
  }
  QCoro::Task<> record = recordFailure(db, state, std::move(*trip.finished), failure);
  co_await std::move(record);
}

// A row whose answer came back and has not been recorded yet.
struct Answered {
  SyncQueueItem row;
  OrderSyncHandler::Record record;
};

// Starts the trip before `next` is sent (or, with none, the last one).
Trip startTrip(AppDatabase* db, std::optional<Answered> answered, const SyncQueueItem* next) {
  std::optional<qint64> finishedRowId;
  OrderSyncHandler::Record record;
  std::optional<SyncQueueItem> finished;
  if (answered) {
    finishedRowId = answered->row.id;
    record = std::move(answered->record);
    finished = std::move(answered->row);
  }
  const std::optional<qint64> nextRowId = next ? std::optional<qint64>(next->id) : std::nullopt;
  return Trip{std::move(finished), captureFailure(betweenRows(db, finishedRowId, std::move(record), nextRowId))};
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
  OrderSyncHandler handler(client, std::move(uuid));

  // An order taken offline carries its creation key as its uuid. One stored before keys were kept
  // gets its key before anything is sent, all in one synced commit: each attempt of the creation, in
  // this pass or after a crash, is sent under the same key.
  QList<qint64> creations;
  for (const SyncQueueItem& row : rows) {
    if (row.entityType == QLatin1String("ORDER") && row.action == QLatin1String("CREATE")) {
      creations.append(row.localEntityId);
    }
  }
  QList<qint64> unkeyed;
  if (!creations.isEmpty()) {
    QCoro::Task<QList<qint64>> find = db->run(
        [creations](SQLite::Database& connection) { return order_tables::withoutCreationKey(connection, creations); });
    unkeyed = co_await std::move(find);
    if (!guard) {
      co_return result;
    }
  }
  std::vector<std::pair<qint64, QString>> keys;
  for (qint64 localId : unkeyed) {
    keys.emplace_back(localId, handler.newCreationKey());
  }
  if (!keys.empty()) {
    QCoro::Task<> keep = db->transaction([keys](SQLite::Database& connection) {
      for (const auto& [localId, key] : keys) {
        order_tables::keepCreationKey(connection, localId, key);
      }
    });
    co_await std::move(keep);
    if (!guard) {
      co_return result;
    }
  }
  PassState state;
  state.result = std::move(result);
  // Only the server's round trips are waited for one after the other: each row's read from the store
  // is started while the row before it is on its way (unless both belong to the same entity), and
  // the trip that records the last answer and marks the next row goes with the next send.
  std::optional<Answered> answered;
  std::optional<QCoro::Task<OrderRows>> ahead;  // the read of rows[aheadIndex], started early
  size_t aheadIndex = 0;

  for (size_t i = 0; i < rows.size(); ++i) {
    const SyncQueueItem& row = rows[i];
    const QString key = entityKey(row);
    std::optional<QCoro::Task<OrderRows>> read;
    if (ahead && aheadIndex == i) {
      read = std::move(ahead);
      ahead.reset();
    }
    if (state.failedKeys.contains(key)) {
      ++state.result.skipped;
      continue;
    }
    const bool sameEntity = answered && entityKey(answered->row) == key;
    Trip trip = startTrip(db, std::move(answered), &row);
    answered.reset();
    if (!read) {
      read = readRow(db, row);  // reaches the store after the trip
    }
    std::optional<Trip> pending;
    if (sameEntity) {
      // The row waits for its entity's last answer to be recorded, and is held back if it failed.
      QCoro::Task<> settled = settle(db, &state, std::move(trip));
      co_await std::move(settled);
      if (!guard) {
        co_return state.result;
      }
      if (state.failedKeys.contains(key)) {
        ++state.result.skipped;
        continue;
      }
    } else {
      pending = std::move(trip);
    }
    if (i + 1 < rows.size() && entityKey(rows[i + 1]) != key && !state.failedKeys.contains(entityKey(rows[i + 1]))) {
      ahead = readRow(db, rows[i + 1]);
      aheadIndex = i + 1;
    }
    QCoro::Task<Captured<OrderRows>> reading = capture(std::move(*read));
    Captured<OrderRows> rowsRead = co_await std::move(reading);
    std::exception_ptr failure = rowsRead.failure;
    std::optional<OrderSyncHandler::Record> record;
    if (guard && !failure) {
      QCoro::Task<Captured<OrderSyncHandler::Record>> attempt =
          capture(sendRow(std::move(*rowsRead.value), &handler, row));
      Captured<OrderSyncHandler::Record> sent = co_await std::move(attempt);
      failure = sent.failure;
      record = std::move(sent.value);
    }
    if (!guard) {
      co_return state.result;
    }
    if (pending) {
      QCoro::Task<> settled = settle(db, &state, std::move(*pending));
      co_await std::move(settled);
      if (!guard) {
        co_return state.result;
      }
    }
    if (failure) {
      QCoro::Task<> recorded = recordFailure(db, &state, row, failure);
      co_await std::move(recorded);
      if (!guard) {
        co_return state.result;
      }
      continue;
    }
    answered = Answered{row, std::move(*record)};
  }
  if (answered) {
    QCoro::Task<> settled = settle(db, &state, startTrip(db, std::move(answered), nullptr));
    co_await std::move(settled);
  }
  co_return state.result;
}

}  // namespace velto
