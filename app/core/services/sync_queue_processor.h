#pragma once

#include "core/database/tables/sync_queue.h"
#include "core/services/sync_handlers/order_sync_handler.h"
#include "core/services/sync_handlers/sync_graphql_client.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace velto {

class AppDatabase;

// What one pass over the queue did.
struct SyncPassResult {
  int sent = 0;            // rows whose work completed and that were deleted
  int failedAttempts = 0;  // rows that failed in this pass (including ones that became "FAILED")
  int skipped = 0;         // rows left for the next pass because an earlier row of their entity failed
  std::vector<SyncQueueItem> newlyFailed;  // rows that reached "FAILED" in this pass
};

// Replays the queued order operations, oldest first, one row at a time.
class SyncQueueProcessor {
 public:
  static inline const QString interruptedError =
      QStringLiteral("Exception: The previous attempt was interrupted before its result was recorded");

  // One pass: rows left "IN_PROGRESS" by an earlier run first count as a failed attempt; then every
  // "PENDING" row (read once, in id order) is handed to its handler and deleted when done, or written
  // back with one more retry ("FAILED" at the fifth). A row whose entity already failed in this pass
  // waits for the next one. Rows that end "FAILED" are reported. Fails only when the queue cannot be
  // read or a failure cannot be written back.
  static QCoro::Task<SyncPassResult> processSyncQueue(AppDatabase* db, SyncGraphQLClient* client,
                                                      OrderSyncHandler::UuidGenerator uuid = {});

  // The text kept as a row's last error for a failure.
  static QString describeFailure(std::exception_ptr error);
};

}  // namespace velto
