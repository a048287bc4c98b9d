/*
 * Runs passes over the offline order queue one at a time, and keeps per-key sync states and image
 * pre-caching beside them. A change to online, startSync or a direct call leads to processQueue,
 * which checks its conditions, stores the pass's future and detaches runPass. runPass hands the
 * work to SyncQueueProcessor, counts the failed rows, emits the signals and then serves requests
 * made in the meantime. No pass starts until initialize has bound a store and a client and the
 * offline flag reads true. The coroutines check their guard after an await before touching members
 * again.
 */
#include "core/services/sync_service.h"

#include "core/database/app_database.h"
#include "core/logging/log_categories.h"
#include "core/services/pos_cache_manager.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"

#include <qcoro/qcorofuture.h>
#include <QPromise>

namespace velto {

namespace {
QFuture<void> completedHandle() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}
}  // namespace

SyncService::SyncService(QObject* parent) : QObject(parent) {}

SyncService::~SyncService() = default;

void SyncService::initialize(AppDatabase* database, SyncGraphQLClient* graphql, ConnectivitySource* connectivity) {
  m_database = database;
  m_graphql = graphql;
  // Without this, a second initialize would leave the earlier source connected, and its changes
  // would still start passes.
  if (m_connectivitySubscription) {
    disconnect(m_connectivitySubscription);
  }
  m_connectivity = connectivity;
  if (connectivity) {
    m_connectivitySubscription =
        connect(connectivity, &ConnectivitySource::connectivityChanged, this, &SyncService::onConnectivityChanged);
  }
}

void SyncService::setOfflineSyncFlag(std::function<bool()> enabled) { m_offlineSyncEnabled = std::move(enabled); }

void SyncService::setImageCache(PosCacheManager* cache) { m_imageCache = cache; }

void SyncService::setUuidGenerator(OrderSyncHandler::UuidGenerator generator) { m_uuid = std::move(generator); }

// An unset function counts as off; calling an empty std::function would throw.
bool SyncService::offlineSyncEnabled() const { return m_offlineSyncEnabled && m_offlineSyncEnabled(); }

void SyncService::onConnectivityChanged(bool online) {
  if (online && offlineSyncEnabled()) {
    processQueue();
  }
}

void SyncService::startSync(const QString& key) {
  m_states.insert(key, SyncState::syncing);
  // The error of an earlier run goes here; completeSync leaves m_lastErrors alone.
  m_lastErrors.remove(key);
  if (offlineSyncEnabled()) {
    processQueue();
  }
}

void SyncService::completeSync(const QString& key) { m_states.insert(key, SyncState::completed); }

void SyncService::failSync(const QString& key, const QString& message) {
  m_states.insert(key, SyncState::failed);
  m_lastErrors.insert(key, message);
}

bool SyncService::isSyncing(const QString& key) const {
  const auto it = m_states.constFind(key);
  return it != m_states.constEnd() && *it == SyncState::syncing;
}

std::optional<SyncState> SyncService::state(const QString& key) const {
  const auto it = m_states.constFind(key);
  return it == m_states.constEnd() ? std::nullopt : std::optional<SyncState>(*it);
}

std::optional<QString> SyncService::lastError(const QString& key) const {
  const auto it = m_lastErrors.constFind(key);
  return it == m_lastErrors.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

bool SyncService::shouldUpdate(const std::optional<QString>& serverUpdatedAt,
                               const std::optional<QString>& cachedUpdatedAt, bool cachedRowExists) {
  if (!cachedRowExists) {
    return true;
  }
  if (!serverUpdatedAt) {
    return false;
  }
  if (!cachedUpdatedAt) {
    return true;
  }
  // The texts are compared for difference, not order: a server time older than the cached one also
  // leads to a rewrite, and so does the same instant written in another format.
  return *serverUpdatedAt != *cachedUpdatedAt;
}

QFuture<void> SyncService::processQueue() {
  if (!offlineSyncEnabled()) {
    return completedHandle();
  }
  // A running pass has already read its rows, so a later request cannot join it. All requests made
  // meanwhile share one future, which runPass completes after the follow-up pass.
  if (m_runningPass) {
    if (!m_nextPass) {
      m_nextPromise = std::make_shared<QPromise<void>>();
      m_nextPromise->start();
      m_nextPass = m_nextPromise->future();
    }
    return *m_nextPass;
  }
  if (!m_database || !m_graphql || m_processing) {
    return completedHandle();
  }
  // With no source bound, or one already destroyed (the QPointer is then null), the terminal
  // counts as online.
  if (m_connectivity && !m_connectivity->isOnline()) {
    return completedHandle();
  }
  m_processing = true;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  // Stored before runPass is called: a QCoro task starts running at once, and a request made from
  // inside it has to find a pass under way.
  m_runningPass = promise->future();
  detach(runPass(promise), QStringLiteral("sync queue pass"));
  return *m_runningPass;
}

QCoro::Task<> SyncService::runPass(std::shared_ptr<QPromise<void>> promise) {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<SyncPassResult> result;
  QCoro::Task<SyncPassResult> pass = SyncQueueProcessor::processSyncQueue(m_database, m_graphql, m_uuid);
  try {
    result = co_await std::move(pass);
  } catch (const std::exception& error) {
    // A pass that could not read the queue or record a failure ends here; its rows wait for the next.
    qCWarning(lcSync) << "sync queue pass ended early:" << error.what();
  } catch (...) {
    qCWarning(lcSync) << "sync queue pass ended early";
  }
  // Counted even after a pass that ended early, since it may have written failures before that.
  // Empty means the count is unknown, and the last known number then stays.
  std::optional<int> failedRows;
  if (guard && m_database) {
    QCoro::Task<int> count =
        m_database->run([](SQLite::Database& connection) { return sync_queue_table::failedCount(connection); });
    try {
      failedRows = co_await std::move(count);
    } catch (const std::exception& error) {
      qCWarning(lcSync) << "counting the failed queue rows failed:" << error.what();
    }
  }
  if (guard) {
    // Cleared before the signals, so that a slot calling processQueue can start a pass straight
    // away.
    m_processing = false;
    m_runningPass.reset();
    ++m_passCount;
    if (result && !result->newlyFailed.empty()) {
      Q_EMIT queueRowsFailed(static_cast<int>(result->newlyFailed.size()));
    }
    if (failedRows && *failedRows != m_failedRowCount) {
      m_failedRowCount = *failedRows;
      Q_EMIT failedRowCountChanged(m_failedRowCount);
    }
  }
  // Finished even when the service is gone, so that whoever waits on the future is released.
  promise->finish();
  if (guard) {
    Q_EMIT passFinished();
  }
  // If a slot has just started a pass, m_runningPass is set again; the waiting promise is left for
  // the end of that pass.
  if (guard && m_nextPromise && !m_runningPass) {
    // Asked for while this pass ran: one more pass, or done when none may run now.
    const std::shared_ptr<QPromise<void>> next = std::exchange(m_nextPromise, nullptr);
    m_nextPass.reset();
    const QFuture<void> started = processQueue();
    // Empty when processQueue refused, for example because the terminal went offline; the waiters
    // are then released at once.
    if (m_runningPass) {
      QFuture<void> finished = started;
      co_await finished;
    }
    next->finish();
  }
}

QCoro::Task<> SyncService::preCacheImage(std::optional<QString> url, std::optional<QString> oldUrl) {
  if (!url || url->isEmpty()) {
    co_return;
  }
  const AwaitGuard guard = m_awaits.guard();
  PosCacheManager* cache = m_imageCache ? m_imageCache : &PosCacheManager::getInstance();
  // An unchanged address keeps its file.
  if (oldUrl && !oldUrl->isEmpty() && *oldUrl != *url) {
    try {
      cache->removeFile(*oldUrl);
    } catch (const std::exception& error) {
      qCDebug(lcSync).noquote() << "Failed to remove old image from cache: " + *oldUrl << ErrorHandler::forLog(error);
    }
  }
  // A second request for the same address returns at once, without waiting for the first download.
  if (m_urlsInFlight.contains(*url)) {
    co_return;
  }
  m_urlsInFlight.insert(*url);
  const QString target = *url;
  QCoro::Task<> download = cache->downloadFile(target);
  try {
    co_await std::move(download);
  } catch (const std::exception& error) {
    // A failed download leaves the cache as it was; nothing reads images back from it.
    qCDebug(lcSync).noquote() << "image not cached:" << target << ErrorHandler::forLog(error);
  }
  if (guard) {
    m_urlsInFlight.remove(target);
  }
}

}  // namespace velto
