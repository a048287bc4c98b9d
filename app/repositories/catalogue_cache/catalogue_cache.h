#pragma once

#include "core/utils/await_guard.h"
// What the four catalogue repositories share: the cached read (online → the server's list, with the
// mirror refreshed behind it; offline, on any failure or without a list → the signed-in user's
// mirrored rows), the keyed mirror refresh with its sync states, and the wholesale replacement of
// the small type tables. Every user of the terminal keeps their own rows; the lists without a
// branch column keep one set of rows per branch (or branch type) they were fetched for, in their
// "scope" column.

#include "core/database/app_database.h"
#include "core/database/statement_values.h"
#include "core/database/tables/catalogue.h"
#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"
#include "core/services/connectivity_service.h"
#include "core/services/storage_service.h"
#include "core/services/sync_service.h"
#include "core/utils/detach.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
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
  // Page size of every list query. A list read asks for the next page while a page comes back
  // full, so a branch of any size is read whole (up to kMaxPages pages).
  static constexpr int kPerPage = 1000;
  static constexpr int kMaxPages = 100;

  explicit CatalogueCache(CatalogueServices services) : m_services(services) {}
  virtual ~CatalogueCache() = default;

  GraphQLService& graphql() const { return m_services.graphql; }
  AppDatabase& database() const { return m_services.database; }
  SyncService& sync() const { return m_services.sync; }
  StorageService& storage() const { return m_services.storage; }

  // The preference in which an earlier version remembered, per user, which scope (branch or branch
  // type) a table without a branch column was last filled for. Rows it describes are moved into
  // that scope the first time the table is used.
  static QString scopeKey(const QString& table, qint64 userId);

 protected:
  // Whether the terminal is online; a failing check counts as offline.
  QCoro::Task<bool> isOnline();

  // The list under `root` of the reply, each element read with T::fromJson; none when the reply has
  // no data or no list there, or on any failure of the request or of reading the reply.
  template <typename T>
  QCoro::Task<std::optional<QList<T>>> fetchList(QString document, QJsonObject variables, QString root);
  // Every page of the list: the object `pageKey` of the variables gets "page" (1, 2, …) and
  // "perPage" kPerPage, until a page comes back short (or repeats the first one, from a server that
  // pages nothing). None when any page fails as in fetchList.
  template <typename T>
  QCoro::Task<std::optional<QList<T>>> fetchPages(QString document, QJsonObject variables, QString root,
                                                  QString pageKey);

  // A table without a branch column and the scope (branch or branch type) a read asks for.
  using Scope = std::optional<QPair<QString, QString>>;

  // The signed-in user's mirrored rows: `reader(database, userId)` on the store's thread (a reader
  // of a scoped table selects its scope's rows). Empty without a signed-in user. A failure of the
  // store reaches the caller.
  template <typename T, typename Reader>
  QCoro::Task<QList<T>> readCached(Reader reader, Scope scope = std::nullopt);

  // The cached read: online, the server's list (with `onList(list)` starting the refresh, not
  // awaited; every page of it with a `pageKey`); otherwise readCached(reader).
  template <typename T, typename OnList, typename Reader>
  QCoro::Task<QList<T>> cachedRead(QString document, QJsonObject variables, QString root, OnList onList, Reader reader,
                                   Scope scope = std::nullopt, QString pageKey = {});

  // The mirror refresh under `key`: skipped while the key is syncing; "No user id" without a user;
  // otherwise `writer(database, userId)` in one transaction, which answers the pictures it wrote,
  // then pre-caches them. The key ends completed or failed with the failure's text. The
  // transaction is queued on the store before this first suspends, so a read started after it
  // reads what it wrote. `fills`: the table without a branch column that it writes.
  template <typename Writer>
  QCoro::Task<> refreshMirror(QString key, Writer writer, Scope fills = std::nullopt);

  // Replaces the user's rows of `scope` in a table without a branch column in one transaction
  // (`writer(database, userId)`, which writes them with that scope). Nothing without a user. A
  // failure reaches the caller (the detached task reports it).
  template <typename Writer>
  QCoro::Task<> replaceForUser(QString table, QString scope, Writer writer);

  // The scope an earlier version's preference gives the user's unscoped rows of `table`, if any.
  std::optional<QString> legacyScope(const QString& table, qint64 userId) const;
  // Once those rows have their scope, the preference goes.
  void dropLegacyScope(const QString& table, qint64 userId);
  // On the store's thread: gives the user's unscoped rows of `table` the scope `legacy`.
  static void adoptLegacyScope(SQLite::Database& db, const QString& table, qint64 userId,
                               const std::optional<QString>& legacy);
  // On the store's thread: deletes the user's rows `ids` of `table` (of `scope` only, when given).
  static void deleteRows(SQLite::Database& db, const QString& table, qint64 userId, const QList<qint64>& ids,
                         const std::optional<QString>& scope);

  // On the store's thread: deletes the user's mirrored rows of `table` among `cached` (keyed by id)
  // whose id the server's list `listed` no longer has; of the rows of `scope` only, for a table
  // without a branch column.
  template <typename Record, typename Cached>
  static void dropUnlisted(SQLite::Database& db, const QString& table, qint64 userId,
                           const QHash<qint64, Cached>& cached, const QList<Record>& listed,
                           const std::optional<QString>& scope = std::nullopt);

  // On the store's thread: upserts into `table` (by `columns`) each record of `listed` that the
  // user's mirror does not hold or holds with another update time than the server's (`cached`,
  // keyed by id, has the rows' updatedAt and imageUrl), as `valuesOf(record)`. Answers the pictures
  // of the records written, each with the address its row held before.
  template <typename Record, typename Cached, typename Values>
  static QList<ImageRefresh> upsertChanged(SQLite::Database& db, const QString& table, const QStringList& columns,
                                           const QList<Record>& listed, const QHash<qint64, Cached>& cached,
                                           Values valuesOf);

  void preCache(const QList<ImageRefresh>& images);

 private:
  CatalogueServices m_services;

 protected:
  // A coroutine of the repository (or of a repository built on it) takes a guard from it and tests
  // it after each suspension: work that resumes after the repository is gone touches nothing of it.
  AwaitScope m_awaits;
};

template <typename Record, typename Cached>
void CatalogueCache::dropUnlisted(SQLite::Database& db, const QString& table, qint64 userId,
                                  const QHash<qint64, Cached>& cached, const QList<Record>& listed,
                                  const std::optional<QString>& scope) {
  QSet<qint64> listedIds;
  for (const Record& record : listed) {
    listedIds.insert(record.id);
  }
  QList<qint64> gone;
  for (auto it = cached.cbegin(); it != cached.cend(); ++it) {
    if (!listedIds.contains(it.key())) {
      gone.append(it.key());
    }
  }
  deleteRows(db, table, userId, gone, scope);
}

template <typename Record, typename Cached, typename Values>
QList<ImageRefresh> CatalogueCache::upsertChanged(SQLite::Database& db, const QString& table,
                                                  const QStringList& columns, const QList<Record>& listed,
                                                  const QHash<qint64, Cached>& cached, Values valuesOf) {
  SQLite::Statement upsert(db, db::upsertStatement(table, columns).toStdString());
  QList<ImageRefresh> images;
  for (const Record& record : listed) {
    const auto row = cached.constFind(record.id);
    const bool exists = row != cached.cend();
    if (!SyncService::shouldUpdate(record.updatedAt, exists ? row->updatedAt : std::nullopt, exists)) {
      continue;
    }
    db::bindAll(upsert, valuesOf(record));
    upsert.exec();
    const auto& image = record.image;
    if (image && image->imageUrl && !image->imageUrl->isEmpty()) {
      images.append(ImageRefresh(*image->imageUrl, exists ? row->imageUrl : std::nullopt));
    }
  }
  return images;
}

template <typename T>
QCoro::Task<std::optional<QList<T>>> CatalogueCache::fetchList(QString document, QJsonObject variables, QString root) {
  std::optional<QJsonObject> data;
  try {
    data = co_await graphql().query(std::move(document), std::move(variables));
  } catch (const std::exception&) {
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
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

template <typename T>
QCoro::Task<std::optional<QList<T>>> CatalogueCache::fetchPages(QString document, QJsonObject variables, QString root,
                                                                QString pageKey) {
  const AwaitGuard guard = m_awaits.guard();
  QList<T> all;
  for (int page = 1; page <= kMaxPages; ++page) {
    QJsonObject input = variables.value(pageKey).toObject();
    input.insert(QStringLiteral("page"), page);
    input.insert(QStringLiteral("perPage"), kPerPage);
    variables.insert(pageKey, input);
    std::optional<QList<T>> list = co_await fetchList<T>(document, variables, root);
    if (!guard || !list) {
      co_return std::nullopt;
    }
    if (page > 1 && !list->isEmpty() && !all.isEmpty() && list->first().id == all.first().id) {
      break;
    }
    const bool full = list->size() >= kPerPage;
    all.append(std::move(*list));
    if (!full) {
      break;
    }
  }
  co_return all;
}

template <typename T, typename Reader>
QCoro::Task<QList<T>> CatalogueCache::readCached(Reader reader, Scope scope) {
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<qint64> userId = co_await storage().getUserId();
  if (!guard || !userId) {
    co_return QList<T>();
  }
  const qint64 user = *userId;
  const std::optional<QString> legacy = scope ? legacyScope(scope->first, user) : std::nullopt;
  const QString table = scope ? scope->first : QString();
  auto work = [reader = std::move(reader), user, legacy, table](SQLite::Database& db) -> QList<T> {
    adoptLegacyScope(db, table, user, legacy);
    return reader(db, user);
  };
  QList<T> rows = co_await database().run(std::move(work));
  if (legacy && guard) {
    dropLegacyScope(table, user);
  }
  co_return rows;
}

template <typename T, typename OnList, typename Reader>
QCoro::Task<QList<T>> CatalogueCache::cachedRead(QString document, QJsonObject variables, QString root, OnList onList,
                                                 Reader reader, Scope scope, QString pageKey) {
  const AwaitGuard guard = m_awaits.guard();
  const bool online = co_await isOnline();
  if (!guard) {
    co_return QList<T>();
  }
  if (online) {
    std::optional<QList<T>> list;
    if (pageKey.isEmpty()) {
      list = co_await fetchList<T>(std::move(document), std::move(variables), std::move(root));
    } else {
      list = co_await fetchPages<T>(std::move(document), std::move(variables), std::move(root), std::move(pageKey));
    }
    if (!guard) {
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
  const AwaitGuard guard = m_awaits.guard();
  QString failure;
  std::optional<QList<ImageRefresh>> written;
  std::optional<qint64> user;
  std::optional<QString> legacy;
  try {
    const std::optional<qint64> userId = co_await storage().getUserId();
    if (!guard) {
      co_return;
    }
    if (!userId) {
      sync().failSync(key, kNoUserId);
      co_return;
    }
    user = *userId;
    if (fills) {
      legacy = legacyScope(fills->first, *user);
    }
    auto work = [writer = std::move(writer), user = *user, legacy,
                 table = fills ? fills->first : QString()](SQLite::Database& db) -> QList<ImageRefresh> {
      adoptLegacyScope(db, table, user, legacy);
      return writer(db, user);
    };
    written = co_await database().transaction(std::move(work));
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  } catch (...) {
    failure = QStringLiteral("Unknown error");
  }
  if (!guard) {
    co_return;
  }
  if (fills && user && legacy && written) {
    dropLegacyScope(fills->first, *user);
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
  const AwaitGuard guard = m_awaits.guard();
  const std::optional<qint64> userId = co_await storage().getUserId();
  if (!userId || !guard) {
    co_return;
  }
  const qint64 user = *userId;
  const std::optional<QString> legacy = legacyScope(table, user);
  auto work = [writer = std::move(writer), user, table, scope, legacy](SQLite::Database& db) {
    adoptLegacyScope(db, table, user, legacy);
    SQLite::Statement clear(
        db, QStringLiteral("DELETE FROM \"%1\" WHERE \"user_id\" = ? AND \"scope\" = ?").arg(table).toStdString());
    clear.bind(1, static_cast<int64_t>(user));
    clear.bind(2, scope.toStdString());
    clear.exec();
    writer(db, user);
  };
  co_await database().transaction(std::move(work));
  if (legacy && guard) {
    dropLegacyScope(table, user);
  }
}

}  // namespace velto
