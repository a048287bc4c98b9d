#include "repositories/catalogue_cache/catalogue_cache.h"

#include "core/services/storage_preferences.h"

namespace velto {

QString CatalogueCache::scopeKey(const QString& table, qint64 userId) {
  return QStringLiteral("catalogueScope_%1_%2").arg(table).arg(userId);
}

QCoro::Task<bool> CatalogueCache::isOnline() { return m_services.connectivity.probe(); }

bool CatalogueCache::holdsScope(const QString& table, qint64 userId, const QString& scope) const {
  return storage().preferences().getString(scopeKey(table, userId)) == scope;
}

void CatalogueCache::rememberScope(const QString& table, qint64 userId, const QString& scope) {
  storage().preferences().setString(scopeKey(table, userId), scope);
}

std::optional<QString> CatalogueCache::forgetScope(const QString& table, qint64 userId) {
  const QString key = scopeKey(table, userId);
  std::optional<QString> held = storage().preferences().getString(key);
  storage().preferences().remove(key);
  return held;
}

void CatalogueCache::restoreScope(const QString& table, qint64 userId, const std::optional<QString>& scope) {
  if (scope) {
    rememberScope(table, userId, *scope);
  }
}

void CatalogueCache::preCache(const QList<ImageRefresh>& images) {
  for (const ImageRefresh& image : images) {
    detach(sync().preCacheImage(image.first, image.second), QStringLiteral("catalogue image pre-caching"));
  }
}

}  // namespace velto
