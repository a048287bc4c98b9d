#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include "core/utils/await_guard.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace velto {

class ClockTimer;

// Reads the access token stored at the moment of the call; none when no one is signed in.
using AccessTokenSource = std::function<QCoro::Task<std::optional<QString>>()>;

// One GraphQL operation sent over the websocket.
struct GraphQLWsRequest {
  QString query;
  QJsonObject variables;
  // The request's own extensions (usually none).
  QJsonValue extensions;
  // Context headers added by the links in front of the websocket (the authentication link adds
  // "Authorization").
  QHash<QString, QString> headers;
};

// Builds the "subscribe" payload: operationName (null), variables, query and, when the request
// carries an "Authorization" header, "extensions" with the existing object entries plus
// "authorization" set to that header.
class WsAuthSerializer {
 public:
  static QJsonObject serializeRequest(const GraphQLWsRequest& request);
};

// A client of the graphql-transport-ws protocol on one websocket URL. The socket opens with the
// first subscription and is then kept: every attempt sends "connection_init" with the token stored
// at that moment, waits for "connection_ack", then (re)sends "subscribe" for every subscription still
// held. Each "subscribe" carries the token stored at the moment it is sent, so a subscription made
// after a token refresh on a live connection sends the new token. A "ping" goes out 30 s after the acknowledgement and
// 30 s after every "pong"; a ping left unanswered for 30 s counts as a lost connection. A lost connection is opened
// again 5 s later. close() ends the client for good: the socket is closed and its subscriptions complete.
class GraphQLWsClient : public QObject {
  Q_OBJECT
 public:
  enum class State { Idle, Connecting, Ready, WaitingToReconnect, Closed };
  Q_ENUM(State)

  static constexpr const char* kSubprotocol = "graphql-transport-ws";
  static constexpr std::chrono::milliseconds kKeepAlive{30000};
  static constexpr std::chrono::milliseconds kReconnectDelay{5000};

  GraphQLWsClient(QUrl url, AccessTokenSource tokenSource, QObject* parent = nullptr);
  ~GraphQLWsClient() override;

  // Starts (or, once connected, sends) a subscription under `id`. Opens the socket when idle.
  void subscribe(const QString& id, GraphQLWsRequest request);
  // Stops a subscription: sends "complete" when it runs on the server. Emits nothing.
  void unsubscribe(const QString& id);
  // Closes the socket for good and completes every subscription it held.
  void close();

  State state() const { return m_state; }
  bool hasSubscription(const QString& id) const { return m_subscriptions.contains(id); }
  int subscriptionCount() const { return static_cast<int>(m_subscriptions.size()); }
  // Number of websocket connections opened so far.
  int connectionAttempts() const { return m_attempts; }

 Q_SIGNALS:
  // A "next" message: the GraphQL result (data and/or errors).
  void next(const QString& id, const QJsonObject& result);
  // An "error" message: the server refused the operation; the subscription has ended.
  void subscriptionError(const QString& id, const QJsonArray& errors);
  // The subscription has ended ("complete" from the server, after an error, or the client closed).
  void subscriptionComplete(const QString& id);
  // The server acknowledged a connection.
  void acknowledged();
  void stateChanged(GraphQLWsClient::State state);

 private:
  struct Subscription {
    GraphQLWsRequest request;
    quint64 serial = 0;
    bool sent = false;
  };

  void open();
  void onConnected(QWebSocket* socket);
  QCoro::Task<> sendInit(QPointer<QWebSocket> socket, int attempt);
  void onMessage(QWebSocket* socket, const QString& text);
  void onLost(QWebSocket* socket, const QString& why, std::optional<int> closeCode = std::nullopt);
  void onKeepAliveTimer();
  void sendSubscribe(const QString& id, const Subscription& subscription);
  QCoro::Task<> subscribeWithToken(QString id, quint64 serial, QPointer<QWebSocket> socket);
  void send(const QJsonObject& message);
  void setState(State state);
  // Forgets the current socket: closes it with `closeCode` (letting the closing handshake finish)
  // or, without one, aborts it.
  void dropSocket(std::optional<int> closeCode);

  QUrl m_url;
  AccessTokenSource m_tokenSource;
  State m_state = State::Idle;
  QPointer<QWebSocket> m_socket;
  int m_attempts = 0;
  quint64 m_nextSerial = 0;
  QHash<QString, Subscription> m_subscriptions;
  std::unique_ptr<ClockTimer> m_keepAliveTimer;
  std::unique_ptr<ClockTimer> m_reconnectTimer;
  bool m_awaitingPong = false;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
