#pragma once

#include "core/services/sync_queue_processor.h"
#include "core/utils/await_guard.h"

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

template <typename T>
class QPromise;

namespace velto {

class AppDatabase;
class PosCacheManager;
class SyncGraphQLClient;

// What the sync service needs of the connectivity service: the last published state and the stream
// of changes. ConnectivityService implements it (or is adapted to it) when it is wired at start-up.
class ConnectivitySource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool isOnline() const = 0;

 Q_SIGNALS:
  void connectivityChanged(bool online);
};

enum class SyncState { syncing, completed, failed };

// Coordinates the local store's traffic with the server: per-key catalogue mirror states, queue
// passes (at most one at a time, only with offline sync on and the terminal online) and image
// pre-caching.
class SyncService : public QObject {
  Q_OBJECT
  Q_PROPERTY(int failedRowCount READ failedRowCount NOTIFY failedRowCountChanged)

 public:
  explicit SyncService(QObject* parent = nullptr);
  ~SyncService() override;

  // Binds the store, the GraphQL client and the connectivity source (any may be null) and listens to
  // the source's changes: each change to online starts a pass without waiting for it.
  void initialize(AppDatabase* database, SyncGraphQLClient* graphql, ConnectivitySource* connectivity);
  // The remote flag `enableOfflineSync` (AppConfig); off until set.
  void setOfflineSyncFlag(std::function<bool()> enabled);
  // Where pre-cached images go (the process's PosCacheManager unless set).
  void setImageCache(PosCacheManager* cache);
  // Idempotency keys of queued creations (time-ordered UUIDs unless set).
  void setUuidGenerator(OrderSyncHandler::UuidGenerator generator);

  void startSync(const QString& key);
  void completeSync(const QString& key);
  void failSync(const QString& key, const QString& message);
  bool isSyncing(const QString& key) const;
  std::optional<SyncState> state(const QString& key) const;
  std::optional<QString> lastError(const QString& key) const;

  // Whether a mirror rewrites its cached row: no row, yes; no server time, no; no cached time, yes;
  // otherwise when the texts differ.
  static bool shouldUpdate(const std::optional<QString>& serverUpdatedAt, const std::optional<QString>& cachedUpdatedAt,
                           bool cachedRowExists);

  // Completes when the pass it started has ended; already complete when no pass may run. Asked while
  // a pass runs, it completes when one more pass, started right after the running one, has ended:
  // rows queued during a pass are not left for a later occasion. Never fails.
  QFuture<void> processQueue();
  bool isProcessing() const { return m_processing; }
  // Queue rows in the store that ended "FAILED" (their orders never reached the server), as counted
  // at the end of the last pass. Each row is also reported when it fails.
  int failedRowCount() const { return m_failedRowCount; }
  int passCount() const { return m_passCount; }

  // Refreshes the image cache for `url`, dropping `oldUrl`'s file when it differs. Never fails.
  QCoro::Task<> preCacheImage(std::optional<QString> url, std::optional<QString> oldUrl = std::nullopt);

 Q_SIGNALS:
  void passFinished();
  void queueRowsFailed(int count);
  void failedRowCountChanged(int count);

 private:
  bool offlineSyncEnabled() const;
  QCoro::Task<> runPass(std::shared_ptr<QPromise<void>> promise);
  void onConnectivityChanged(bool online);

  QHash<QString, SyncState> m_states;
  QHash<QString, QString> m_lastErrors;
  AppDatabase* m_database = nullptr;
  SyncGraphQLClient* m_graphql = nullptr;
  QPointer<ConnectivitySource> m_connectivity;
  QMetaObject::Connection m_connectivitySubscription;
  std::function<bool()> m_offlineSyncEnabled;
  PosCacheManager* m_imageCache = nullptr;
  OrderSyncHandler::UuidGenerator m_uuid;
  QSet<QString> m_urlsInFlight;
  bool m_processing = false;
  std::optional<QFuture<void>> m_runningPass;
  // The pass asked for while one runs (one for all such asks).
  std::shared_ptr<QPromise<void>> m_nextPromise;
  std::optional<QFuture<void>> m_nextPass;
  int m_failedRowCount = 0;
  int m_passCount = 0;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
