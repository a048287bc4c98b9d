/*
 * Keeps GraphQL subscriptions alive over a websocket client that comes and goes. The hash of
 * entries is the lasting record: each new client is given all of it, and results find their way
 * back to a handle by id. Connecting is a single shared attempt that concurrent callers wait on,
 * started by init, reconnect, a new subscription or returning connectivity. Since a coroutine may
 * resume after a sign-out or after the service is destroyed, init and buildClient check a guard
 * and the session number or pending attempt before going on.
 */
#include "core/services/socket_service.h"

#include "core/logging/log_categories.h"
#include "core/services/connectivity_service.h"
#include "core/utils/detach.h"

#include <qcoro/qcorosignal.h>
#include <QUuid>

namespace velto {

namespace detail {

// One connect in progress, shared by everyone who waits for it.
class PendingConnect : public QObject {
  Q_OBJECT
 public:
  bool done = false;
  std::optional<QString> failure;

  // The first outcome stands. When failPending has already reported a disposal, the later call
  // from buildClient changes nothing and emits no second signal.
  void finish(std::optional<QString> error) {
    if (done) {
      return;
    }
    done = true;
    failure = std::move(error);
    Q_EMIT finished();
  }

  QCoro::Task<> wait() {
    // The signal fires once, so waiting for it after the attempt is done would never resume.
    if (!done) {
      co_await qCoro(this, &PendingConnect::finished);
    }
  }

 Q_SIGNALS:
  void finished();
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------

SocketSubscription::SocketSubscription(SocketService* service, QString id) : m_service(service), m_id(std::move(id)) {}

SocketSubscription::~SocketSubscription() { cancel(); }

void SocketSubscription::cancel() {
  if (!m_active) {
    return;
  }
  // Cleared before the service is called, which makes a second cancel, or the destructor after a
  // cancel, do nothing; completed is not emitted on this path.
  m_active = false;
  if (m_service) {
    m_service->cancelSubscription(m_id);
  }
}

void SocketSubscription::finish() {
  if (!m_active) {
    return;
  }
  m_active = false;
  Q_EMIT completed();
}

// ---------------------------------------------------------------------------------------------

SocketService::SocketService(ConnectivityService* connectivity, AccessTokenSource tokenSource, QUrl wsUrl,
                             QObject* parent)
    : QObject(parent), m_connectivity(connectivity), m_tokenSource(std::move(tokenSource)), m_wsUrl(std::move(wsUrl)) {}

SocketService::~SocketService() {
  disconnect(m_connectivitySubscription);
  failPending(QStringLiteral("SocketService disposed"));
  forgetClient();
  // Handles that outlive the service stop quietly.
  for (auto& entry : m_subscriptions) {
    if (entry.handle) {
      entry.handle->m_active = false;
      entry.handle->m_service = nullptr;
    }
  }
}

QCoro::Task<> SocketService::init() {
  const AwaitGuard guard = m_awaits.guard();
  m_disposed = false;
  // Remembers which start this is. If init takes 1, a dispose raises the count to 2 and a second
  // init to 3, the first one sees 3 on resuming and returns, although m_disposed is false again.
  const quint64 session = ++m_session;
  if (!m_connectivity) {
    throw SocketStateError(QStringLiteral("Cannot connect: offline"));
  }
  co_await m_connectivity->checkNow();
  // A sign-out while the check ran wins: nothing is started for the session that ended.
  if (!guard || m_disposed || m_session != session || !m_connectivity) {
    co_return;
  }
  // One listener at a time, however often the service is started.
  disconnect(m_connectivitySubscription);
  m_connectivitySubscription =
      connect(m_connectivity, &ConnectivityService::onConnectivityChanged, this, &SocketService::onConnectivityChanged);
  if (m_connectivity->isOnline()) {
    co_await ensureConnected();
  }
}

QCoro::Task<> SocketService::reconnect() {
  m_disposed = false;
  forgetClient();
  if (!m_connectivity || !m_connectivity->isOnline()) {
    co_return;
  }
  try {
    co_await ensureConnected();
  } catch (const std::exception& error) {
    qCInfo(lcSocket) << "websocket not started:" << error.what();
  }
}

void SocketService::dispose() {
  m_disposed = true;
  ++m_session;
  disconnect(m_connectivitySubscription);
  m_connectivitySubscription = {};
  failPending(QStringLiteral("SocketService disposed"));
  forgetClient();
  // The branch streams belong to the session that ended; the user streams wait for the next one.
  const QList<QString> ids = m_subscriptions.keys();
  for (const QString& id : ids) {
    const auto it = m_subscriptions.constFind(id);
    if (it != m_subscriptions.constEnd() && !it->keepAcrossSessions) {
      endSubscription(id, nullptr);
    }
  }
}

std::unique_ptr<SocketSubscription> SocketService::subscribeToUser() {
  return subscribe(GraphQLWsRequest{kUserUpdateDocument, QJsonObject(), QJsonValue(QJsonValue::Undefined), {}}, true);
}

std::unique_ptr<SocketSubscription> SocketService::subscribeToBranch(int branchId) {
  return subscribe(GraphQLWsRequest{kBranchUpdateDocument,
                                    QJsonObject{{QStringLiteral("branchId"), branchId}},
                                    QJsonValue(QJsonValue::Undefined),
                                    {}},
                   false);
}

std::unique_ptr<SocketSubscription> SocketService::subscribe(GraphQLWsRequest request, bool keepAcrossSessions) {
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  std::unique_ptr<SocketSubscription> handle(new SocketSubscription(this, id));
  if (m_disposed && !keepAcrossSessions) {
    // Signed out: a branch stream ends at once, once its holder has had the chance to connect.
    handle->m_active = false;
    // The handle is also the call's context, so the queued signal is dropped if the holder
    // destroys it first.
    QMetaObject::invokeMethod(handle.get(), &SocketSubscription::completed, Qt::QueuedConnection);
    return handle;
  }
  m_subscriptions.insert(id, Entry{request, handle.get(), keepAcrossSessions});
  // With a client the request goes out now. Without one, but online, a connect is started and
  // buildClient sends the entry just stored; otherwise it waits in the hash for the next client.
  if (m_client) {
    m_client->subscribe(id, std::move(request));
  } else if (!m_disposed && m_connectivity && m_connectivity->isOnline()) {
    detach(reconnectQuietly(), QStringLiteral("SocketService.subscribe"));
  }
  return handle;
}

QCoro::Task<> SocketService::reconnectQuietly() {
  try {
    co_await ensureConnected();
  } catch (const std::exception& error) {
    // The subscription waits for the next connection (sign-in, connectivity, foreground).
    qCInfo(lcSocket) << "subscription waits for a connection:" << error.what();
  }
}

QCoro::Task<> SocketService::ensureConnected() {
  if (m_disposed) {
    throw SocketStateError(QStringLiteral("SocketService has been disposed"));
  }
  if (m_client) {
    co_return;
  }
  std::shared_ptr<PendingConnect> pending = m_pending;
  if (!pending) {
    pending = std::make_shared<PendingConnect>();
    // Must be set before buildClient runs, because that compares m_pending with its own attempt
    // after the token read and gives up on a mismatch.
    m_pending = pending;
    detach(buildClient(pending), QStringLiteral("SocketService.connect"));
  }
  co_await pending->wait();
  if (pending->failure) {
    throw SocketStateError(*pending->failure);
  }
}

QCoro::Task<> SocketService::buildClient(std::shared_ptr<PendingConnect> pending) {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QString> failure;
  try {
    if (!m_connectivity || !m_connectivity->isOnline()) {
      throw SocketStateError(QStringLiteral("Cannot connect: offline"));
    }
    const std::optional<QString> token = co_await m_tokenSource();
    if (!guard || pending->done || m_pending != pending) {
      // Disposed (or destroyed) while the token was read: no client for a session that ended.
      pending->finish(QStringLiteral("SocketService disposed"));
      co_return;
    }
    if (!token || token->isEmpty()) {
      throw SocketStateError(QStringLiteral("Cannot connect: no auth token"));
    }
    auto* client = new GraphQLWsClient(m_wsUrl, m_tokenSource, this);
    connect(client, &GraphQLWsClient::next, this, [this](const QString& id, const QJsonObject& result) {
      const auto it = m_subscriptions.constFind(id);
      if (it != m_subscriptions.constEnd() && it->handle) {
        Q_EMIT it->handle->next(result);
      }
    });
    connect(client, &GraphQLWsClient::subscriptionError, this,
            [this](const QString& id, const QJsonArray& errors) { endSubscription(id, &errors); });
    connect(client, &GraphQLWsClient::subscriptionComplete, this,
            [this](const QString& id) { endSubscription(id, nullptr); });
    m_client = client;
    for (auto it = m_subscriptions.constBegin(); it != m_subscriptions.constEnd(); ++it) {
      client->subscribe(it.key(), it->request);
    }
    Q_EMIT clientCreated(client);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // Tested again because a token read that throws after the service is gone lands in the handler
  // above.
  if (!guard) {
    pending->finish(QStringLiteral("SocketService disposed"));
    co_return;
  }
  // Cleared before the waiters are released, so a retry starts a new attempt, and only if a later
  // start has not put its own here.
  if (m_pending == pending) {
    m_pending.reset();
  }
  pending->finish(failure);
}

void SocketService::onConnectivityChanged(bool online) {
  if (m_disposed) {
    return;
  }
  if (online && !m_client && !m_pending) {
    detach(reconnect(), QStringLiteral("SocketService.onConnectivityChanged"));
  } else if (!online && m_client) {
    forgetClient();
  }
}

void SocketService::forgetClient() {
  // The member is emptied before the client is closed, and its signals to the service are cut, so
  // closing cannot end subscriptions meant for the next client.
  GraphQLWsClient* client = m_client;
  m_client = nullptr;
  if (!client) {
    return;
  }
  // The service's subscriptions move to the next client; the old one is closed so its connection,
  // and the user it was opened for, go with it.
  client->disconnect(this);
  client->close();
  // Deletion is deferred because a listener may stop the service from a slot running inside this
  // client's own signal.
  client->deleteLater();
}

void SocketService::failPending(const QString& message) {
  std::shared_ptr<PendingConnect> pending = std::move(m_pending);
  m_pending.reset();
  if (pending) {
    pending->finish(message);
  }
}

void SocketService::cancelSubscription(const QString& id) {
  // An id the server already ended is gone from the hash, so no second unsubscribe is sent.
  if (m_subscriptions.remove(id) > 0 && m_client) {
    m_client->unsubscribe(id);
  }
}

void SocketService::endSubscription(const QString& id, const QJsonArray* errors) {
  const auto it = m_subscriptions.find(id);
  if (it == m_subscriptions.end()) {
    return;
  }
  // A slot on error may destroy the handle, so a guarded pointer is kept and tested again before
  // finish. The entry is erased before any signal, so a cancel from such a slot finds nothing to
  // remove.
  QPointer<SocketSubscription> handle = it->handle;
  m_subscriptions.erase(it);
  if (m_client) {
    m_client->unsubscribe(id);
  }
  if (!handle) {
    return;
  }
  if (errors) {
    Q_EMIT handle->error(*errors);
  }
  if (handle) {
    handle->finish();
  }
}

}  // namespace velto

#include "socket_service.moc"
