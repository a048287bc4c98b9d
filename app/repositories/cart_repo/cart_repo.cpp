/*
 * Carries the order being taken to and from the storage service as compact JSON text. Saving also
 * replaces the in-memory snapshot, while reading and clearing touch the stored copy alone, so a
 * caller that restores a cart has to assign the result to currentSnapshot itself.
 */
#include "repositories/cart_repo/cart_repo.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/services/storage_service.h"

#include <QJsonDocument>

namespace velto {

QCoro::Task<std::optional<CartSnapshotModel>> CartRepository::getPendingCartSnapshot() {
  QCoro::Task<std::optional<QString>> read = m_storage.getCartSnapshot();
  const std::optional<QString> text = co_await std::move(read);
  if (!text) {
    co_return std::nullopt;
  }
  try {
    const QJsonObject object = json::parseObject(text->toUtf8(), QStringLiteral("the stored cart"));
    co_return CartSnapshotModel::fromJson(object);
  } catch (const json::JsonTypeError&) {
    qCWarning(lcOrders) << "the stored cart is not a readable snapshot; it is left as it is";
    co_return std::nullopt;
  }
}

QCoro::Task<> CartRepository::savePendingCartSnapshot(CartSnapshotModel snapshot) {
  // Set before the first suspension, so the in-memory cart is already the new one while the write
  // is pending, and it stays so if the write fails.
  currentSnapshot = snapshot;
  const QString text = QString::fromUtf8(QJsonDocument(snapshot.toJson()).toJson(QJsonDocument::Compact));
  QCoro::Task<> write = m_storage.saveCartSnapshot(text);
  co_await std::move(write);
  qCInfo(lcOrders) << "cart stored with" << snapshot.items.size() << "lines";
}

QCoro::Task<> CartRepository::clearPendingCartSnapshot() {
  QCoro::Task<> remove = m_storage.clearCartSnapshot();
  co_await std::move(remove);
}

}  // namespace velto
