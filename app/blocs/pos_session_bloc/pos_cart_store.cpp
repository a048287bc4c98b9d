#include "blocs/pos_session_bloc/pos_cart_store.h"

#include "core/logging/log_categories.h"
#include "core/services/storage_service.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

bool PosCartStore::hasItems(const std::optional<QJsonObject>& snapshot) {
  return snapshot && !snapshot->value(QStringLiteral("items")).toArray().isEmpty();
}

QCoro::Task<std::optional<QJsonObject>> StoredPosCartStore::pendingSnapshot() {
  const std::optional<QString> stored = co_await m_storage.getCartSnapshot();
  if (!stored || stored->isEmpty()) {
    co_return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    qCInfo(lcPosSession) << "The stored cart snapshot is not readable; ignoring it";
    co_return std::nullopt;
  }
  co_return document.object();
}

QCoro::Task<> StoredPosCartStore::saveCurrentIfAny() {
  if (!hasItems(m_current)) {
    co_return;
  }
  co_await m_storage.saveCartSnapshot(QString::fromUtf8(QJsonDocument(*m_current).toJson(QJsonDocument::Compact)));
}

QCoro::Task<> StoredPosCartStore::clearPending() { co_await m_storage.clearCartSnapshot(); }

}  // namespace velto
