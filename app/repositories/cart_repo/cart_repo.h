#pragma once

#include "models/cart_snapshot_model/cart_snapshot_model.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace velto {

class StorageService;

// The cart store: the order being taken on the add-order screen, in memory for the whole process
// (`currentSnapshot`) and, across a POS staff change, as JSON text under the secure key
// "pendingCartSnapshot". The repository provider hands out one instance for the whole process.
//
// The in-memory snapshot is never written to storage by itself: only savePendingCartSnapshot
// writes the stored copy, and only clearPendingCartSnapshot deletes it.
class CartRepository {
 public:
  explicit CartRepository(StorageService& storage) : m_storage(storage) {}

  // Read and replaced directly by its users (the add-order screen, the route's exit hook, the POS
  // staff log-in).
  std::optional<CartSnapshotModel> currentSnapshot;

  // The stored snapshot; none when nothing is stored or the stored text is not a readable snapshot
  // (it stays stored until it is deleted). The in-memory snapshot is not changed. A failure of the
  // secure store reaches the caller.
  QCoro::Task<std::optional<CartSnapshotModel>> getPendingCartSnapshot();
  // Makes `snapshot` the in-memory snapshot, then stores it (awaited).
  QCoro::Task<> savePendingCartSnapshot(CartSnapshotModel snapshot);
  // Deletes the stored copy (awaited); the in-memory snapshot stays.
  QCoro::Task<> clearPendingCartSnapshot();
  // Forgets the in-memory snapshot; the stored copy stays.
  void clearCurrentSnapshot() { currentSnapshot.reset(); }

 private:
  StorageService& m_storage;
};

}  // namespace velto
