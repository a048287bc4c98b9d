/*
 * Holds the parts of the cached read and the mirror refresh that need no template. Work on a
 * scoped table reads the legacy scope from the preferences first, passes it to adoptLegacyScope
 * inside its database work, and calls dropLegacyScope after that work succeeded, so a failed run
 * keeps the preference for the next try.
 */
#include "repositories/catalogue_cache/catalogue_cache.h"

#include "core/services/storage_preferences.h"

namespace velto {

QString CatalogueCache::scopeKey(const QString& table, qint64 userId) {
  return QStringLiteral("catalogueScope_%1_%2").arg(table).arg(userId);
}

QCoro::Task<bool> CatalogueCache::isOnline() { return m_services.connectivity.probe(); }

std::optional<QString> CatalogueCache::legacyScope(const QString& table, qint64 userId) const {
  return storage().preferences().getString(scopeKey(table, userId));
}

void CatalogueCache::dropLegacyScope(const QString& table, qint64 userId) {
  storage().preferences().remove(scopeKey(table, userId));
}

void CatalogueCache::adoptLegacyScope(SQLite::Database& db, const QString& table, qint64 userId,
                                      const std::optional<QString>& legacy) {
  // readCached and refreshMirror pass an empty table name when the table has no scope column.
  if (!legacy || table.isEmpty()) {
    return;
  }
  // Matching only the empty scope leaves rows that already have one as they are, so a repeated run
  // changes nothing.
  SQLite::Statement adopt(db, QStringLiteral("UPDATE \"%1\" SET \"scope\" = ? WHERE \"user_id\" = ? AND \"scope\" = ''")
                                  .arg(table)
                                  .toStdString());
  adopt.bind(1, legacy->toStdString());
  adopt.bind(2, static_cast<int64_t>(userId));
  adopt.exec();
}

void CatalogueCache::deleteRows(SQLite::Database& db, const QString& table, qint64 userId, const QList<qint64>& ids,
                                const std::optional<QString>& scope) {
  QString sql = QStringLiteral("DELETE FROM \"%1\" WHERE \"id\" = ? AND \"user_id\" = ?").arg(table);
  if (scope) {
    sql += QStringLiteral(" AND \"scope\" = ?");
  }
  SQLite::Statement remove(db, sql.toStdString());
  for (const qint64 id : ids) {
    // The statement is reused for each id, and SQLite refuses new bindings on an executed
    // statement until it is reset.
    remove.reset();
    remove.bind(1, static_cast<int64_t>(id));
    remove.bind(2, static_cast<int64_t>(userId));
    if (scope) {
      remove.bind(3, scope->toStdString());
    }
    remove.exec();
  }
}

void CatalogueCache::preCache(const QList<ImageRefresh>& images) {
  for (const ImageRefresh& image : images) {
    detach(sync().preCacheImage(image.first, image.second), QStringLiteral("catalogue image pre-caching"));
  }
}

}  // namespace velto
