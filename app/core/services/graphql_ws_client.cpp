/*
 * Keeps GraphQL subscriptions alive over one websocket that is replaced whenever it fails. The
 * subscription table outlives each socket: losing a connection only clears the sent flags, and the
 * next acknowledgement sends every held entry again. Socket callbacks carry the socket they were
 * connected for and are ignored once it is no longer the current one. Token reads suspend, so the
 * coroutines check owner, socket and subscription again before they write. State changes decide
 * what is allowed: subscribe messages go out only in Ready, and Closed is final.
 */
#include "core/services/graphql_ws_client.h"

#include "core/logging/log_categories.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

namespace velto {

namespace {
const QString kAuthorization = QStringLiteral("Authorization");

constexpr int kCloseInvalidMessage = 4400;

QString bearer(const QString& token) { return QStringLiteral("Bearer ") + token; }
}  // namespace

// The request's own extensions pass through unchanged when there is no authorization header. With
// one, they are rebuilt as an object: {"a":1} becomes {"a":1,"authorization":"Bearer x"}, while a
// value that is not an object is replaced by an object holding the authorization alone.
QJsonObject WsAuthSerializer::serializeRequest(const GraphQLWsRequest& request) {
  QJsonObject payload{
      {QStringLiteral("operationName"), QJsonValue::Null},
      {QStringLiteral("variables"), request.variables},
      {QStringLiteral("query"), request.query},
  };
  if (!request.extensions.isUndefined() && !request.extensions.isNull()) {
    payload.insert(QStringLiteral("extensions"), request.extensions);
  }
  const auto header = request.headers.constFind(kAuthorization);
  if (header == request.headers.constEnd()) {
    return payload;
  }
  QJsonObject extensions = request.extensions.isObject() ? request.extensions.toObject() : QJsonObject();
  extensions.insert(QStringLiteral("authorization"), header.value());
  payload.insert(QStringLiteral("extensions"), extensions);
  return payload;
}

GraphQLWsClient::GraphQLWsClient(QUrl url, AccessTokenSource tokenSource, QObject* parent)
    : QObject(parent),
      m_url(std::move(url)),
      m_tokenSource(std::move(tokenSource)),
      m_keepAliveTimer(Clock::current().createTimer(this)),
      m_reconnectTimer(Clock::current().createTimer(this)) {
  connect(m_keepAliveTimer.get(), &ClockTimer::timeout, this, &GraphQLWsClient::onKeepAliveTimer);
  connect(m_reconnectTimer.get(), &ClockTimer::timeout, this, [this] {
    // A slot of stateChanged may call close() before onLost starts this timer, so the timer can
    // still fire in Closed; the check keeps the client from reopening.
    if (m_state == State::WaitingToReconnect) {
      open();
    }
  });
}

GraphQLWsClient::~GraphQLWsClient() {
  if (m_state != State::Closed) {
    // Assigned directly, not through setState, so no signal leaves an object under destruction.
    // Held subscriptions get no completion signal here, unlike in close().
    m_state = State::Closed;
    dropSocket(QWebSocketProtocol::CloseCodeNormal);
  }
}

void GraphQLWsClient::subscribe(const QString& id, GraphQLWsRequest request) {
  if (m_state == State::Closed) {
    return;
  }
  auto& subscription = m_subscriptions[id];
  // The fresh serial marks this registration. If "a" is registered as serial 1 and again as serial
  // 2 while a token is being read, the coroutine started for 1 finds 2 in the table and stops.
  subscription = Subscription{std::move(request), ++m_nextSerial, false};
  if (m_state == State::Idle) {
    open();
  } else if (m_state == State::Ready) {
    sendSubscribe(id, subscription);
  }
}

void GraphQLWsClient::unsubscribe(const QString& id) {
  const auto it = m_subscriptions.find(id);
  if (it == m_subscriptions.end()) {
    return;
  }
  // Read before the erase, which invalidates the iterator. An entry not yet sent needs no
  // "complete", because its pending coroutine will no longer find it.
  const bool sent = it->sent;
  m_subscriptions.erase(it);
  if (sent && m_state == State::Ready) {
    send({{QStringLiteral("id"), id}, {QStringLiteral("type"), QStringLiteral("complete")}});
  }
}

void GraphQLWsClient::close() {
  if (m_state == State::Closed) {
    return;
  }
  // Closed must be set before the socket is dropped: dropSocket stops the reconnect timer only in
  // that state.
  setState(State::Closed);
  dropSocket(QWebSocketProtocol::CloseCodeNormal);
  // The ids are copied and the table emptied before any signal, so a slot that calls back into the
  // client sees no subscriptions and cannot disturb the loop.
  const QList<QString> ids = m_subscriptions.keys();
  m_subscriptions.clear();
  for (const QString& id : ids) {
    Q_EMIT subscriptionComplete(id);
  }
}

void GraphQLWsClient::open() {
  dropSocket(std::nullopt);
  ++m_attempts;
  setState(State::Connecting);
  auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  m_socket = socket;
  connect(socket, &QWebSocket::connected, this, [this, socket] { onConnected(socket); });
  connect(socket, &QWebSocket::disconnected, this, [this, socket] { onLost(socket, QStringLiteral("closed")); });
  connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          [this, socket] { onLost(socket, socket->errorString()); });
  connect(socket, &QWebSocket::textMessageReceived, this,
          [this, socket](const QString& text) { onMessage(socket, text); });
  QWebSocketHandshakeOptions options;
  options.setSubprotocols({QString::fromLatin1(kSubprotocol)});
  socket->open(QNetworkRequest(m_url), options);
}

void GraphQLWsClient::onConnected(QWebSocket* socket) {
  if (socket != m_socket) {
    return;
  }
  detach(sendInit(QPointer<QWebSocket>(socket), m_attempts), QStringLiteral("GraphQLWsClient.connectionInit"));
}

// Sends the first message of a connection once the token has been read. A missing or empty token,
// or a failed read, is handled as a lost connection, so the client tries again after the reconnect
// delay.
QCoro::Task<> GraphQLWsClient::sendInit(QPointer<QWebSocket> socket, int attempt) {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QString> token;
  QString failure;
  try {
    // The token stored at the moment of this attempt, so a refreshed token is used on reconnection.
    token = co_await m_tokenSource();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // The guard comes first because the members compared after it may be gone with the client. The
  // attempt number ties the token to the connection it was read for.
  if (!guard || !socket || socket != m_socket || attempt != m_attempts) {
    co_return;
  }
  if (!token || token->isEmpty()) {
    onLost(socket, failure.isEmpty() ? QStringLiteral("no access token stored") : failure);
    co_return;
  }
  send({{QStringLiteral("type"), QStringLiteral("connection_init")},
        {QStringLiteral("payload"), QJsonObject{{kAuthorization, bearer(*token)}}}});
}

// Text that is not a JSON object yields an empty type and ends in the last branch, as does a
// "next", "error" or "complete" without an id; that branch closes with 4400 and reconnects.
void GraphQLWsClient::onMessage(QWebSocket* socket, const QString& text) {
  if (socket != m_socket) {
    return;
  }
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
  const QJsonObject message = document.object();
  const QString type = message.value(QStringLiteral("type")).toString();
  const QString id = message.value(QStringLiteral("id")).toString();

  if (type == QLatin1String("connection_ack")) {
    // Ready has to be set before the loop, since sendSubscribe does nothing in any other state.
    setState(State::Ready);
    m_awaitingPong = false;
    m_keepAliveTimer->start(kKeepAlive, true);
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
      sendSubscribe(it.key(), it.value());
    }
    Q_EMIT acknowledged();
  } else if (type == QLatin1String("ping")) {
    send({{QStringLiteral("type"), QStringLiteral("pong")}});
  } else if (type == QLatin1String("pong")) {
    if (m_state == State::Ready) {
      m_awaitingPong = false;
      m_keepAliveTimer->start(kKeepAlive, true);
    }
  } else if (type == QLatin1String("next") && !id.isEmpty()) {
    // Results may still arrive for an id that was just unsubscribed; they are dropped.
    if (m_subscriptions.contains(id)) {
      Q_EMIT next(id, message.value(QStringLiteral("payload")).toObject());
    }
  } else if (type == QLatin1String("error") && !id.isEmpty()) {
    // Removing first means completion is signalled once, even if a "complete" for the same id
    // follows. A payload that is not an array is wrapped into an array of one.
    if (m_subscriptions.remove(id) > 0) {
      const QJsonValue payload = message.value(QStringLiteral("payload"));
      Q_EMIT subscriptionError(id, payload.isArray() ? payload.toArray() : QJsonArray{payload});
      Q_EMIT subscriptionComplete(id);
    }
  } else if (type == QLatin1String("complete") && !id.isEmpty()) {
    if (m_subscriptions.remove(id) > 0) {
      Q_EMIT subscriptionComplete(id);
    }
  } else {
    // Not a message of the protocol: close as the protocol asks and connect again.
    qCWarning(lcSocket) << "invalid websocket message, type" << type;
    onLost(socket, QStringLiteral("invalid message"), kCloseInvalidMessage);
  }
}

// One failure can raise both the error and the disconnected signal. The first call clears the
// current socket, so the second no longer matches and schedules nothing.
void GraphQLWsClient::onLost(QWebSocket* socket, const QString& why, std::optional<int> closeCode) {
  if (socket != m_socket || m_state == State::Closed) {
    return;
  }
  qCInfo(lcSocket) << "websocket connection lost:" << why << "- reconnecting in" << kReconnectDelay.count() << "ms";
  dropSocket(closeCode);
  setState(State::WaitingToReconnect);
  m_reconnectTimer->start(kReconnectDelay, true);
}

void GraphQLWsClient::onKeepAliveTimer() {
  if (m_state != State::Ready || !m_socket) {
    return;
  }
  // The flag survives from the previous tick only if no pong cleared it. A connection that goes
  // silent right after its acknowledgement is pinged at 30 s, declared lost at 60 s and reopened
  // at 65 s.
  if (m_awaitingPong) {
    // No answer to the last ping within the keep-alive period: the connection is dead.
    onLost(m_socket, QStringLiteral("no pong"));
    return;
  }
  send({{QStringLiteral("type"), QStringLiteral("ping")}});
  m_awaitingPong = true;
  m_keepAliveTimer->start(kKeepAlive, true);
}

void GraphQLWsClient::sendSubscribe(const QString& id, const Subscription& subscription) {
  if (m_state != State::Ready || !m_socket) {
    return;
  }
  detach(subscribeWithToken(id, subscription.serial, m_socket), QStringLiteral("GraphQLWsClient.subscribe"));
}

QCoro::Task<> GraphQLWsClient::subscribeWithToken(QString id, quint64 serial, QPointer<QWebSocket> socket) {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QString> token;
  try {
    // The token stored now: a refresh since the connection opened is carried by this message.
    token = co_await m_tokenSource();
  } catch (const std::exception& error) {
    qCInfo(lcSocket) << "reading the access token for a subscription failed:" << error.what();
  }
  if (!guard || !socket || socket != m_socket || m_state != State::Ready) {
    co_return;  // the connection went meanwhile; the next one sends the subscription again
  }
  const auto it = m_subscriptions.find(id);
  // The sent check also stops a second coroutine for the same serial, which can exist when a
  // stateChanged slot subscribes just before the acknowledgement loop reaches the entry.
  if (it == m_subscriptions.end() || it->serial != serial || it->sent) {
    co_return;  // stopped (or replaced) while the token was read
  }
  // The token goes into a copy, so the stored request stays without it and the next connection
  // reads a new one. Without a token the message is still sent, with whatever headers the request
  // had.
  GraphQLWsRequest request = it->request;
  if (token && !token->isEmpty()) {
    request.headers.insert(kAuthorization, bearer(*token));
  }
  it->sent = true;
  send({{QStringLiteral("id"), id},
        {QStringLiteral("type"), QStringLiteral("subscribe")},
        {QStringLiteral("payload"), WsAuthSerializer::serializeRequest(request)}});
}

void GraphQLWsClient::send(const QJsonObject& message) {
  if (m_socket) {
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
  }
}

void GraphQLWsClient::setState(State state) {
  if (m_state == state) {
    return;
  }
  m_state = state;
  Q_EMIT stateChanged(state);
}

// Detaches the client from its socket and resets what belonged to that connection. Clearing the
// sent flags is what makes the next acknowledgement send the subscriptions again. Callers set or
// change the state themselves.
void GraphQLWsClient::dropSocket(std::optional<int> closeCode) {
  m_keepAliveTimer->stop();
  if (m_state == State::Closed) {
    m_reconnectTimer->stop();
  }
  m_awaitingPong = false;
  for (auto& subscription : m_subscriptions) {
    subscription.sent = false;
  }
  QWebSocket* socket = m_socket;
  m_socket = nullptr;
  if (!socket) {
    return;
  }
  // Cuts the socket's signals to the client before closing, so that closing it cannot come back as
  // another lost connection.
  socket->disconnect(this);
  if (closeCode && socket->state() == QAbstractSocket::ConnectedState) {
    // Let the closing handshake finish on its own; the socket goes once it is closed.
    socket->setParent(nullptr);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(*closeCode),
                  *closeCode == kCloseInvalidMessage ? QStringLiteral("Invalid message received") : QString());
    return;
  }
  socket->abort();
  // Deletion is deferred because this may run inside a slot called by the socket's own signal.
  socket->deleteLater();
}

}  // namespace velto
