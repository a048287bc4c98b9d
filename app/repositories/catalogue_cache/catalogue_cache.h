#pragma once

// What the four catalogue repositories share: the cached read (online → the server's list, with the
// mirror refreshed behind it; offline, on any failure or without a list → the signed-in user's
// mirrored rows), the keyed mirror refresh with its sync states, and the wholesale replacement of
// the small type tables.

#include "core/database/app_database.h"
#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/storage_service.h"
#include "core/services/sync_service.h"
#include "core/utils/detach.h"

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace velto {

struct CatalogueServices {
  GraphQLService& graphql;
  AppDatabase& database;
  SyncService& sync;
  StorageService& storage;
  ConnectivityService& connectivity;
};

// A picture the mirror just wrote: its address and the one the row held before (if any).
using ImageRefresh = QPair<QString, std::optional<QString>>;

class CatalogueCache {
 public:
  static inline const QString kNoUserId = QStringLiteral("No user id");
  // Page size of every list query; no further page is asked for.
  static constexpr int kPerPage = 1000;

  explicit CatalogueCache(CatalogueServices services) : m_services(services) {}
  virtual ~CatalogueCache() = default;

  GraphQLService& graphql() const { return m_services.graphql; }
  AppDatabase& database() const { return m_services.database; }
  SyncService& sync() const { return m_services.sync; }
  StorageService& storage() const { return m_services.storage; }

  // The preference that remembers, per user, which scope (branch or branch type) a table without a
  // branch column was last filled for.
  static QString scopeKey(const QString& table, qint64 userId);

 protected:
  // Whether the terminal is online; a failing check counts as offline.
  QCoro::Task<bool> isOnline();

  // The list under `root` of the reply, each element read with T::fromJson; none when the reply has
  // no data or no list there, or on any failure of the request or of reading the reply.
  template <typename T>
  QCoro::Task<std::optional<QList<T>>> fetchList(QString document, QJsonObject variables, QString root);

  // A table without a branch column and the scope (branch or branch type) a read asks for.
  using Scope = std::optional<QPair<QString, QString>>;

  // The signed-in user's mirrored rows: `reader(database, userId)` on the store's thread. Empty
  // without a signed-in user, and when `scope` names a table last filled for another scope. A
  // failure of the store reaches the caller.
  template <typename T, typename Reader>
  QCoro::Task<QList<T>> readCached(Reader reader, Scope scope = std::nullopt);

  // The cached read: online, the server's list (with `onList(list)` starting the refresh, not
  // awaited); otherwise readCached(reader).
  template <typename T, typename OnList, typename Reader>
  QCoro::Task<QList<T>> cachedRead(QString document, QJsonObject variables, QString root, OnList onList, Reader reader,
                                   Scope scope = std::nullopt);

  // The mirror refresh under `key`: skipped while the key is syncing; "No user id" without a user;
  // otherwise `writer(database, userId)` in one transaction, which answers the pictures it wrote,
  // then pre-caches them. The key ends completed or failed with the failure's text. With `fills`
  // (a table without a branch column and the scope it receives), the table holds no scope while the
  // transaction runs and `fills`' scope once it has committed; a failed one restores the last.
  template <typename Writer>
  QCoro::Task<> refreshMirror(QString key, Writer writer, Scope fills = std::nullopt);

  // Replaces the user's rows of a table without a branch column in one transaction
  // (`writer(database, userId)`), and remembers `scope` as what the table now holds. Nothing without a
  // user. A failure reaches the caller (the detached task reports it).
  template <typename Writer>
  QCoro::Task<> replaceForUser(QString table, QString scope, Writer writer);

  // Whether the user's rows of `table` were last filled for `scope`.
  bool holdsScope(const QString& table, qint64 userId, const QString& scope) const;
  void rememberScope(const QString& table, qint64 userId, const QString& scope);
  // Forgets what the table holds (a read of any scope answers nothing) and answers what it was.
  std::optional<QString> forgetScope(const QString& table, qint64 userId);
  void restoreScope(const QString& table, qint64 userId, const std::optional<QString>& scope);

  void preCache(const QList<ImageRefresh>& images);

 protected:
  // Expires with the repository: a coroutine of it checks it after each suspension.
  std::weak_ptr<const bool> lifetime() const { return m_lifetime; }

 private:
  CatalogueServices m_services;
  // Held by the repository alone: work that resumes after the repository is gone sees it expired
  // and touches nothing of it.
  std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};

template <typename T>
QCoro::Task<std::optional<QList<T>>> CatalogueCache::fetchList(QString document, QJsonObject variables, QString root) {
  std::optional<QJsonObject> data;
  try {
    data = co_await graphql().query(std::move(document), std::move(variables));
  } catch (...) {
    co_return std::nullopt;
  }
  if (!data) {
    co_return std::nullopt;
  }
  const QJsonValue value = data->value(root);
  if (!value.isArray()) {
    co_return std::nullopt;
  }
  try {
    co_return json::Codec<QList<T>>::read(value, root);
  } catch (...) {
    co_return std::nullopt;
  }
}

template <typename T, typename Reader>
QCoro::Task<QList<T>> CatalogueCache::readCached(Reader reader, Scope scope) {
  const std::weak_ptr<const bool> alive = m_lifetime;
  const std::optional<qint64> userId = co_await storage().getUserId();
  if (alive.expired() || !userId || (scope && !holdsScope(scope->first, *userId, scope->second))) {
    co_return QList<T>();
  }
  const qint64 user = *userId;
  auto work = [reader = std::move(reader), user](SQLite::Database& db) -> QList<T> { return reader(db, user); };
  co_return co_await database().run(std::move(work));
}

template <typename T, typename OnList, typename Reader>
QCoro::Task<QList<T>> CatalogueCache::cachedRead(QString document, QJsonObject variables, QString root, OnList onList,
                                                 Reader reader, Scope scope) {
  const std::weak_ptr<const bool> alive = m_lifetime;
  const bool online = co_await isOnline();
  if (alive.expired()) {
    co_return QList<T>();
  }
  if (online) {
    std::optional<QList<T>> list = co_await fetchList<T>(std::move(document), std::move(variables), std::move(root));
    if (alive.expired()) {
      co_return list.value_or(QList<T>());
    }
    if (list) {
      onList(*list);
      co_return std::move(*list);
    }
  }
  co_return co_await readCached<T>(std::move(reader), std::move(scope));
}

template <typename Writer>
QCoro::Task<> CatalogueCache::refreshMirror(QString key, Writer writer, Scope fills) {
  if (sync().isSyncing(key)) {
    co_return;
  }
  sync().startSync(key);
  const std::weak_ptr<const bool> alive = m_lifetime;
  QString failure;
  std::optional<QList<ImageRefresh>> written;
  std::optional<qint64> user;
  std::optional<QString> held;
  try {
    const std::optional<qint64> userId = co_await storage().getUserId();
    if (alive.expired()) {
      co_return;
    }
    if (!userId) {
      sync().failSync(key, kNoUserId);
      co_return;
    }
    user = *userId;
    // Reads queued behind the transaction run after it: none of them may take the new rows for the
    // scope the table held before.
    if (fills) {
      held = forgetScope(fills->first, *user);
    }
    auto work = [writer = std::move(writer), user = *user](SQLite::Database& db) -> QList<ImageRefresh> {
      return writer(db, user);
    };
    written = co_await database().transaction(std::move(work));
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = QStringLiteral("Unknown error");
  }
  if (alive.expired()) {
    co_return;
  }
  if (fills && user) {
    if (written) {
      rememberScope(fills->first, *user, fills->second);
    } else {
      restoreScope(fills->first, *user, held);
    }
  }
  if (!written) {
    sync().failSync(key, failure);
    co_return;
  }
  sync().completeSync(key);
  preCache(*written);
}

template <typename Writer>
QCoro::Task<> CatalogueCache::replaceForUser(QString table, QString scope, Writer writer) {
  const std::weak_ptr<const bool> alive = m_lifetime;
  const std::optional<qint64> userId = co_await storage().getUserId();
  if (!userId || alive.expired()) {
    co_return;
  }
  const qint64 user = *userId;
  auto work = [writer = std::move(writer), user, table](SQLite::Database& db) {
    SQLite::Statement clear(db, QStringLiteral("DELETE FROM \"%1\" WHERE \"user_id\" = ?").arg(table).toStdString());
    clear.bind(1, static_cast<int64_t>(user));
    clear.exec();
    writer(db, user);
  };
  // As in refreshMirror: no read takes the new rows for the scope the table held before.
  const std::optional<QString> held = forgetScope(table, user);
  try {
    co_await database().transaction(std::move(work));
  } catch (...) {
    if (!alive.expired()) {
      restoreScope(table, user, held);
    }
    throw;
  }
  if (alive.expired()) {
    co_return;
  }
  rememberScope(table, user, scope);
}

}  // namespace velto
