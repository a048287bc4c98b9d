#include "core/services/socket_service.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/fake_clock.h"
#include "support/net_fixtures.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using velto::GraphQLWsClient;
using velto::SocketService;
using velto::SocketSubscription;
using velto::test::await;
using velto::test::BackendLauncher;
using velto::test::ConnectivityFixture;
using velto::test::FakeClock;
using velto::test::readToken;
using velto::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Collects what one subscription delivers.
struct Received {
  QList<QJsonObject> results;
  int completed = 0;
  explicit Received(SocketSubscription* subscription) {
    QObject::connect(subscription, &SocketSubscription::next, [this](const QJsonObject& r) { results << r; });
    QObject::connect(subscription, &SocketSubscription::completed, [this] { ++completed; });
  }
  QString lastTitle() const {
    return results.isEmpty() ? QString() : results.last()["data"]["UserUpdate"]["notification"]["title"].toString();
  }
};

QJsonObject notificationFor(const QString& email, const QString& title) {
  return QJsonObject{{"field", "UserUpdate"},
                     {"userEmail", email},
                     {"payload", QJsonObject{{"notification", QJsonObject{{"title", title}, {"message", "m"}}}}}};
}

// Pushes until the server has a subscriber for the event (the subscription travels over the socket
// after the connection's acknowledgement); gives how many received it.
int pushUntilDelivered(BackendLauncher& backend, const QJsonObject& event) {
  int delivered = 0;
  waitUntil(
      [&] {
        delivered = backend.control("POST", QStringLiteral("/push"), event)["delivered"].toInt();
        return delivered > 0;
      },
      10s);
  return delivered;
}

// Pushes until the server has nobody to deliver to any more.
bool pushUntilNobodyListens(BackendLauncher& backend, const QJsonObject& event) {
  return waitUntil([&] { return backend.control("POST", QStringLiteral("/push"), event)["delivered"].toInt() == 0; },
                   10s);
}

// Node starts slowly on a loaded machine.
constexpr auto kStartLimit = 120s;

// Starts the stand-in with its state kept in `dataDir`, so that a restart brings back the same
// sessions.
bool startKeepingState(BackendLauncher& backend, const QTemporaryDir& dataDir) {
  return backend.start({QStringLiteral("--data-dir"), dataDir.path()}, kStartLimit);
}

std::optional<QString> accessToken(BackendLauncher& backend, const QString& email) {
  return backend.login(email).value(QStringLiteral("accessToken")).toString();
}

}  // namespace

class BackendSocketTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() { VELTO_REQUIRE_BACKEND(); }

  // Subscribe, receive pushed events, survive a server restart, follow a sign-in as another user,
  // and stop for good on sign-out.
  void liveEventsOverTheStandInServer() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    QTemporaryDir dataDir;
    BackendLauncher backend;
    QVERIFY2(startKeepingState(backend, dataDir), qPrintable(backend.errorString()));
    std::optional<QString> token = accessToken(backend, QStringLiteral("owner@velto.test"));
    QVERIFY(token && !token->isEmpty());

    ConnectivityFixture connectivity(
        QUrl(QStringLiteral("http://127.0.0.1:%1/graphql").arg(backend.port(QStringLiteral("main")))),
        {QStringLiteral("ethernet")});
    SocketService service(
        connectivity.service.get(), [&token] { return readToken(&token); },
        QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(backend.port(QStringLiteral("ws")))));
    await(service.init());

    auto user = service.subscribeToUser();
    auto branch = service.subscribeToBranch(1);
    Received userEvents(user.get());
    Received branchEvents(branch.get());

    QCOMPARE(pushUntilDelivered(backend, notificationFor("owner@velto.test", "New order")), 1);
    QVERIFY(waitUntil([&] { return userEvents.lastTitle() == QLatin1String("New order"); }));
    const QJsonObject notification =
        std::as_const(userEvents.results).last()["data"]["UserUpdate"]["notification"].toObject();
    QCOMPARE(notification["notificationSentType"].toString(), QStringLiteral("push_notification"));
    QCOMPARE(notification["userId"].toInt(), 1);

    const QJsonObject order{{"id", 41},
                            {"uuid", "0190a1b2-0000-7000-8000-000000000041"},
                            {"status", "pending"},
                            {"totalPrice", 450.5},
                            {"createdAt", "2026-01-01T10:00:00.000Z"},
                            {"branchId", 1},
                            {"orderTypeId", 1},
                            {"remaningTime", "0:12:00"},
                            {"orderType", QJsonObject{{"id", 1}, {"name", "Dine In"}}}};
    QVERIFY(pushUntilDelivered(backend, QJsonObject{{"field", "BranchUpdate"}, {"branchId", 1}, {"payload", order}}) >=
            1);
    QVERIFY(waitUntil([&] { return !branchEvents.results.isEmpty(); }));
    const QJsonObject update = std::as_const(branchEvents.results).last()["data"]["BranchUpdate"].toObject();
    QCOMPARE(update["id"].toInt(), 41);
    QCOMPARE(update["remaningTime"].toString(), QStringLiteral("0:12:00"));
    QCOMPARE(update["orderType"].toObject()["name"].toString(), QStringLiteral("Dine In"));

    // The server goes away and comes back on the same ports: the client connects again 5 s after
    // the loss and sends both subscriptions again.
    GraphQLWsClient* client = service.client();
    backend.stop();
    QVERIFY(waitUntil([&] { return client->state() == GraphQLWsClient::State::WaitingToReconnect; }));
    QVERIFY2(backend.restart(kStartLimit), qPrintable(backend.errorString()));
    const int attempts = client->connectionAttempts();
    clock.advance(4999ms);
    QCOMPARE(client->connectionAttempts(), attempts);
    clock.advance(1ms);
    QCOMPARE(client->connectionAttempts(), attempts + 1);
    QElapsedTimer resubscribed;
    resubscribed.start();
    QCOMPARE(pushUntilDelivered(backend, notificationFor("owner@velto.test", "After restart")), 1);
    qInfo("resubscribed %lld ms (real time) after the reconnection timer fired", resubscribed.elapsed());
    QVERIFY(waitUntil([&] { return userEvents.lastTitle() == QLatin1String("After restart"); }));
    QVERIFY(pushUntilDelivered(backend, QJsonObject{{"field", "BranchUpdate"}, {"branchId", 1}, {"payload", order}}) >=
            1);

    // Sign-out: the socket closes, the branch stream ends, nothing more arrives.
    service.dispose();
    token.reset();
    QCOMPARE(branchEvents.completed, 1);
    QVERIFY(pushUntilNobodyListens(backend, notificationFor("owner@velto.test", "After sign-out")));
    const int countAtSignOut = static_cast<int>(userEvents.results.size());

    // Another user signs in: the user stream now carries that user's events only.
    token = accessToken(backend, QStringLiteral("staff@velto.test"));
    await(service.init());
    QCOMPARE(pushUntilDelivered(backend, notificationFor("staff@velto.test", "For staff")), 1);
    QVERIFY(waitUntil([&] { return userEvents.lastTitle() == QLatin1String("For staff"); }));
    QCOMPARE(backend.control("POST", "/push", notificationFor("owner@velto.test", "For owner"))["delivered"].toInt(),
             0);
    QCOMPARE(userEvents.results.size(), countAtSignOut + 1);

    // Sign-out for good: nothing arrives any more, also after time passes.
    service.dispose();
    token.reset();
    QVERIFY(pushUntilNobodyListens(backend, notificationFor("staff@velto.test", "Too late")));
    clock.advance(60s);
    QVERIFY(!waitUntil([&] { return userEvents.results.size() > countAtSignOut + 1; }, 300ms));
    QCOMPARE(
        backend.control("POST", "/push", notificationFor("staff@velto.test", "Still too late"))["delivered"].toInt(),
        0);
    QCOMPARE(userEvents.completed, 0);  // the user stream waits for the next sign-in
  }

  // A listener that subscribed while the terminal was offline gets its events once the network is back.
  void subscriptionFromAnOfflineStart() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    QTemporaryDir dataDir;
    BackendLauncher backend;
    QVERIFY2(startKeepingState(backend, dataDir), qPrintable(backend.errorString()));
    std::optional<QString> token = accessToken(backend, QStringLiteral("owner@velto.test"));

    ConnectivityFixture connectivity(
        QUrl(QStringLiteral("http://127.0.0.1:%1/graphql").arg(backend.port(QStringLiteral("main")))),
        {QStringLiteral("none")});
    SocketService service(
        connectivity.service.get(), [&token] { return readToken(&token); },
        QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(backend.port(QStringLiteral("ws")))));
    await(service.init());
    auto user = service.subscribeToUser();
    Received userEvents(user.get());
    QCOMPARE(backend.control("POST", "/push", notificationFor("owner@velto.test", "Offline"))["delivered"].toInt(), 0);

    QVERIFY(connectivity.platformChanged({QStringLiteral("wifi")}));
    QVERIFY(connectivity.service->isOnline());
    QCOMPARE(pushUntilDelivered(backend, notificationFor("owner@velto.test", "Online again")), 1);
    QVERIFY(waitUntil([&] { return userEvents.lastTitle() == QLatin1String("Online again"); }));
    QCOMPARE(userEvents.completed, 0);
  }
};

VELTO_TEST_CLASS(BackendSocketTest);
#include "backend_socket_test.moc"
