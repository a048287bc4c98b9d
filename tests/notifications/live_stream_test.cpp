// The live notification stream of NotificationService: which results ask for a banner, and the
// stream's life against the stand-in (renewed when it ends while signed in, closed at sign-out).
#include "core/services/notification_service.h"
#include "core/services/socket_service.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/fake_clock.h"
#include "support/net_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace velto;
using namespace velto::test;
using namespace std::chrono_literals;

namespace {

QCoro::Task<std::optional<qint64>> storedUser(std::optional<qint64> id) { co_return id; }

// The switch is off for user 7 in branch 12 only.
QCoro::Task<bool> switchOffFor7In12(qint64 userId, qint64 branchId) { co_return !(userId == 7 && branchId == 12); }

QJsonObject streamResult(const QJsonObject& notification) {
  return QJsonObject{{"data", QJsonObject{{"UserUpdate", QJsonObject{{"notification", notification}}}}}};
}

QJsonObject liveEvent(const QString& title) {
  return QJsonObject{{"field", "UserUpdate"},
                     {"userEmail", "owner@velto.test"},
                     {"payload", QJsonObject{{"notification", QJsonObject{{"title", title}, {"message", "m"}}}}}};
}

// Pushes until somebody receives the event (the subscription travels after the acknowledgement).
bool pushUntilDelivered(BackendLauncher& backend, const QJsonObject& event) {
  return waitUntil([&] { return backend.control("POST", QStringLiteral("/push"), event)["delivered"].toInt() > 0; },
                   10s);
}

bool pushUntilNobodyListens(BackendLauncher& backend, const QJsonObject& event) {
  return waitUntil([&] { return backend.control("POST", QStringLiteral("/push"), event)["delivered"].toInt() == 0; },
                   10s);
}

}  // namespace

class LiveStreamTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void banners_data() {
    QTest::addColumn<QJsonObject>("notification");
    QTest::addColumn<bool>("shown");
    const QJsonObject base{
        {"title", "New order"}, {"message", "Table 4"}, {"notificationSentType", "push_notification"}};
    const auto with = [&base](const char* key, const QJsonValue& value) {
      QJsonObject changed = base;
      if (value.isUndefined()) {
        changed.remove(QLatin1String(key));
      } else {
        changed.insert(QLatin1String(key), value);
      }
      return changed;
    };
    QTest::newRow("push without a branch") << base << true;
    QTest::newRow("other kind") << with("notificationSentType", "in_app") << false;
    QTest::newRow("kind in capitals") << with("notificationSentType", "PUSH_NOTIFICATION") << false;
    QTest::newRow("silenced branch") << with("branchId", 12) << false;
    QTest::newRow("silenced branch as text") << with("branchId", "12") << false;
    QTest::newRow("another branch") << with("branchId", 13) << true;
    QTest::newRow("branch not a number") << with("branchId", "front") << true;
    QTest::newRow("branch out of range") << with("branchId", 1e300) << true;
    QTest::newRow("no message") << with("message", QJsonValue::Undefined) << false;
    QTest::newRow("null title") << with("title", QJsonValue::Null) << false;
    QTest::newRow("numeric title") << with("title", 42) << true;
  }
  void banners() {
    QFETCH(QJsonObject, notification);
    QFETCH(bool, shown);
    NotificationService service(nullptr, [] { return storedUser(7); });
    service.setSwitchCheck([](qint64 userId, qint64 branchId) { return switchOffFor7In12(userId, branchId); });
    QList<QStringList> banners;
    connect(&service, &NotificationService::bannerRequested,
            [&banners](const QString& title, const QString& message, const QJsonObject&) {
              banners << QStringList{title, message};
            });
    service.handleResult(streamResult(notification));
    drainEventLoop(10ms);
    QCOMPARE(banners.size(), shown ? 1 : 0);
    // Results that carry errors, or no notification, never show anything.
    service.handleResult(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "boom"}}}}});
    service.handleResult(QJsonObject{{"data", QJsonObject{{"UserUpdate", QJsonObject{}}}}});
    drainEventLoop(10ms);
    QCOMPARE(banners.size(), shown ? 1 : 0);
  }

  // Without a stored user the switch is not consulted; a second start does not subscribe again.
  void noStoredUserAndOneStart() {
    NotificationService service(nullptr, [] { return storedUser(std::nullopt); });
    service.setSwitchCheck([](qint64 userId, qint64 branchId) { return switchOffFor7In12(userId, branchId); });
    int banners = 0;
    connect(&service, &NotificationService::bannerRequested, [&banners] { ++banners; });
    service.handleResult(streamResult(QJsonObject{
        {"title", "t"}, {"message", "m"}, {"notificationSentType", "push_notification"}, {"branchId", 12}}));
    drainEventLoop(10ms);
    QCOMPARE(banners, 1);
  }

  // Against the stand-in: the stream ends on the server's side and is asked for again while the
  // user is signed in; at sign-out it is closed, and the next sign-in opens it again.
  void streamRenewedWhileSignedInAndClosedAtSignOut() {
    VELTO_REQUIRE_BACKEND();
    FakeClock clock;
    FakeClock::Scope scope(clock);
    BackendLauncher backend;
    QVERIFY2(backend.start({}, 120s), qPrintable(backend.errorString()));
    std::optional<QString> token = backend.login()["accessToken"].toString();
    ConnectivityFixture connectivity(
        QUrl(QStringLiteral("http://127.0.0.1:%1/graphql").arg(backend.port(QStringLiteral("main")))),
        {QStringLiteral("ethernet")});
    SocketService socket(
        connectivity.service.get(), [&token] { return readToken(&token); },
        QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(backend.port(QStringLiteral("ws")))));
    await(socket.init());
    NotificationService service(&socket, [] { return storedUser(1); });
    QStringList titles;
    connect(&service, &NotificationService::bannerRequested, [&titles](const QString& title) { titles << title; });

    service.setSignedIn(true);
    service.listenToDesktopNotifications();
    service.listenToDesktopNotifications();
    QCOMPARE(socket.activeSubscriptionCount(), 1);
    QVERIFY(pushUntilDelivered(backend, liveEvent("First")));
    QVERIFY(waitUntil([&] { return titles.contains(QStringLiteral("First")); }));

    // The server ends the stream: the client is told it is complete.
    QCOMPARE(backend.control("POST", "/subscriptions/end", QJsonObject{{"topic", "UserUpdate"}})["ended"].toInt(), 1);
    QVERIFY(waitUntil([&] { return !service.hasLiveStream(); }));
    clock.advance(NotificationService::kRenewDelay);
    QVERIFY2(pushUntilDelivered(backend, liveEvent("After the stream ended")), "the stream was not renewed");
    QVERIFY(waitUntil([&] { return titles.contains(QStringLiteral("After the stream ended")); }));

    // Sign-out closes it, though the websocket itself still runs.
    service.setSignedIn(false);
    QVERIFY2(pushUntilNobodyListens(backend, liveEvent("Signed out")), "the stream outlived the sign-out");
    clock.advance(10s);
    QVERIFY(!waitUntil([&] { return titles.contains(QStringLiteral("Signed out")); }, 200ms));
    QVERIFY(!service.hasLiveStream());

    // The next sign-in opens it again.
    service.setSignedIn(true);
    QVERIFY(pushUntilDelivered(backend, liveEvent("Signed in again")));
    QVERIFY(waitUntil([&] { return titles.contains(QStringLiteral("Signed in again")); }));
  }
};

VELTO_TEST_CLASS(LiveStreamTest);
#include "live_stream_test.moc"
