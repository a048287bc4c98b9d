#pragma once

#include "core/services/graphql_ws_client.h"
#include "core/utils/await_guard.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace velto {

class ConnectivityService;
class SocketService;
namespace detail {
class PendingConnect;
}

// A failure of the socket service's state ("SocketService has been disposed", "Cannot connect:
// offline", "Cannot connect: no auth token", "SocketService disposed").
class SocketStateError : public std::runtime_error {
 public:
  explicit SocketStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// One live subscription, held by whoever listens to it. The socket service keeps it running across
// connections: it is sent on every new connection until it ends or its holder cancels it (or
// destroys the handle).
class SocketSubscription : public QObject {
  Q_OBJECT
 public:
  ~SocketSubscription() override;

  const QString& id() const { return m_id; }
  // False once the stream has ended (completed, refused by the server, cancelled).
  bool isActive() const { return m_active; }
  // Stops listening; no further signal is emitted.
  void cancel();

 Q_SIGNALS:
  // A GraphQL result whose data holds the root field ("UserUpdate" or "BranchUpdate").
  void next(const QJsonObject& result);
  // The server refused the operation; `completed` follows.
  void error(const QJsonArray& errors);
  // The stream has ended; emitted once.
  void completed();

 private:
  friend class SocketService;
  SocketSubscription(SocketService* service, QString id);
  void finish();

  QPointer<SocketService> m_service;
  QString m_id;
  bool m_active = true;
};

// The GraphQL websocket that delivers the signed-in user's notifications ("UserUpdate") and the
// order changes of a branch ("OnBranchUpdate"). It keeps at most one websocket client, built on
// demand while online with a stored token. Subscriptions belong to the service: they outlive the
// client they run on and are sent again on each new connection, so a listener survives a start
// without network, a lost connection and a sign-in as another user. A replaced or disposed client
// is closed, so a signed-out user's data stops arriving.
class SocketService : public QObject {
  Q_OBJECT
 public:
  static inline const QString kUserUpdateDocument = QStringLiteral(
      "subscription UserUpdate {\n"
      "  UserUpdate {\n"
      "    notification {\n"
      "      alert\n      branchId\n      createdAt\n      id\n      message\n      notificationCategory\n"
      "      notificationSentType\n      notificationStatus\n      notificationType\n      referenceId\n"
      "      title\n      updatedAt\n      userId\n"
      "    }\n"
      "  }\n"
      "}");
  // The selection of today's order list: every field the strict order reading requires (uuid,
  // branchId, orderTypeId, each line's productVariantPriceId) is asked for, so each update can be
  // read as a whole order.
  static inline const QString kBranchUpdateDocument = QStringLiteral(
      "subscription OnBranchUpdate($branchId: Int!) {\n"
      "  BranchUpdate(branchId: $branchId) {\n"
      "    id\n    uuid\n    trackId\n    description\n    address\n    phoneNumber\n    status\n"
      "    totalPrice\n    duration\n    isArchived\n    customerName\n    bookingId\n    completedAt\n"
      "    createdAt\n    updatedAt\n    branchId\n    orderTypeId\n    integrationKeyId\n    remaningTime\n"
      "    paymentStatus\n"
      "    orderType {\n      id\n      name\n    }\n"
      "    bookingDetails {\n      bookedProperties {\n        id\n        name\n      }\n    }\n"
      "    items {\n      id\n      quantity\n      productVariantPriceId\n      productDetails {\n"
      "        pricing {\n          name\n          currency\n          price\n          id\n"
      "          variantId\n        }\n        variant {\n          id\n          name\n        }\n      }\n"
      "    }\n"
      "  }\n"
      "}");

  // `tokenSource` reads the stored access token; `wsUrl` is the websocket endpoint.
  SocketService(ConnectivityService* connectivity, AccessTokenSource tokenSource, QUrl wsUrl,
                QObject* parent = nullptr);
  ~SocketService() override;

  // Starts the service: clears the disposed flag, checks connectivity, follows its changes and, when
  // online, connects. Fails with "Cannot connect: no auth token" when online without a stored token.
  QCoro::Task<> init();
  // Clears the disposed flag, closes the current client and, when online, builds a new one. Never fails.
  QCoro::Task<> reconnect();
  // Stops the service until the next init or reconnect: closes the client, ends the branch
  // subscriptions; the user subscriptions wait for the next session.
  void dispose();

  // The signed-in user's live events. Follows the connection's user across sign-ins.
  std::unique_ptr<SocketSubscription> subscribeToUser();
  // Order changes of one branch. Ends when the user signs out.
  std::unique_ptr<SocketSubscription> subscribeToBranch(int branchId);

  bool isDisposed() const { return m_disposed; }
  GraphQLWsClient* client() const { return m_client; }
  int activeSubscriptionCount() const { return static_cast<int>(m_subscriptions.size()); }

 Q_SIGNALS:
  // A client was built (the socket opens with the first subscription sent through it).
  void clientCreated(velto::GraphQLWsClient* client);

 private:
  friend class SocketSubscription;
  using PendingConnect = detail::PendingConnect;
  struct Entry {
    GraphQLWsRequest request;
    QPointer<SocketSubscription> handle;
    bool keepAcrossSessions = false;
  };

  QCoro::Task<> ensureConnected();
  QCoro::Task<> buildClient(std::shared_ptr<PendingConnect> pending);
  QCoro::Task<> reconnectQuietly();
  std::unique_ptr<SocketSubscription> subscribe(GraphQLWsRequest request, bool keepAcrossSessions);
  void onConnectivityChanged(bool online);
  void forgetClient();
  void failPending(const QString& message);
  void cancelSubscription(const QString& id);
  void endSubscription(const QString& id, const QJsonArray* errors);

  QPointer<ConnectivityService> m_connectivity;
  AccessTokenSource m_tokenSource;
  QUrl m_wsUrl;
  QPointer<GraphQLWsClient> m_client;
  std::shared_ptr<PendingConnect> m_pending;
  bool m_disposed = false;
  // Counts starts and stops, so a start that a stop overtook does nothing when it resumes.
  quint64 m_session = 0;
  QMetaObject::Connection m_connectivitySubscription;
  QHash<QString, Entry> m_subscriptions;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
