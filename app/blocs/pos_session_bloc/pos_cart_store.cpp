/*
 * Passes carts between the POS session and the cart repository, converting between the JSON form
 * used here and the repository's snapshot model; the in-memory and the stored snapshot change
 * independently of each other.
 */
#include "blocs/pos_session_bloc/pos_cart_store.h"

#include "core/logging/log_categories.h"
#include "repositories/cart_repo/cart_repo.h"

#include <QJsonArray>

namespace velto {

// A missing "items" entry, or one that is not an array, reads as an empty array and so counts as
// no items.
bool PosCartStore::hasItems(const std::optional<QJsonObject>& snapshot) {
  return snapshot && !snapshot->value(QStringLiteral("items")).toArray().isEmpty();
}

QCoro::Task<std::optional<QJsonObject>> StoredPosCartStore::pendingSnapshot() {
  const std::optional<CartSnapshotModel> stored = co_await m_cart.getPendingCartSnapshot();
  co_return stored ? std::optional<QJsonObject>(stored->toJson()) : std::nullopt;
}

QCoro::Task<> StoredPosCartStore::saveCurrentIfAny() {
  if (!m_cart.currentSnapshot || m_cart.currentSnapshot->items.isEmpty()) {
    co_return;
  }
  co_await m_cart.savePendingCartSnapshot(*m_cart.currentSnapshot);
}

QCoro::Task<> StoredPosCartStore::clearPending() { co_await m_cart.clearPendingCartSnapshot(); }

std::optional<QJsonObject> StoredPosCartStore::current() const {
  return m_cart.currentSnapshot ? std::optional<QJsonObject>(m_cart.currentSnapshot->toJson()) : std::nullopt;
}

void StoredPosCartStore::setCurrent(std::optional<QJsonObject> snapshot) {
  // Cleared before parsing, so a snapshot that fails to parse cannot leave the previous cart in
  // place.
  m_cart.currentSnapshot.reset();
  if (!snapshot) {
    return;
  }
  try {
    m_cart.currentSnapshot = CartSnapshotModel::fromJson(*snapshot);
  } catch (const std::exception& failure) {
    qCInfo(lcPosSession) << "A cart snapshot that is not a readable cart was not taken:" << failure.what();
  }
}

}  // namespace velto
