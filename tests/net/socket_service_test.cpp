/*
 * Drives SocketService against a websocket server on loopback and checks what that server receives
 * and what the subscription handles signal. Each test builds its own Rig, changes the network,
 * token or session through it, and then waits on the server or on signal spies. Connections are
 * numbered from 0 in the order they arrive, so index 1 means a reconnect. The main rule under test
 * is that user streams outlive lost sockets and sign-out, while branch streams survive a network
 * loss but end at sign-out.
 */
#include "core/services/socket_service.h"
#include "fake_ws_server.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/net_fixtures.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using velto::GraphQLWsClient;
using velto::SocketService;
using velto::SocketStateError;
using velto::SocketSubscription;
using velto::test::ApiHost;
using velto::test::await;
using velto::test::ConnectivityFixture;
using velto::test::FakeClock;
using velto::test::FakeWsServer;
using velto::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// The stored access token as the test sets it; a read can be held until the test releases it.
class TokenStore : public QObject {
  Q_OBJECT
 public:
  std::optional<QString> token = QStringLiteral("token-A");
  bool hold = false;
  // Counted before any wait, so a test that holds the token can poll for 1 to learn that a connect
  // is under way and stuck on the read.
  int reads = 0;

  // The coroutine is a static function that takes its object as a parameter, since parameters are
  // copied into the coroutine frame while lambda captures are not.
  velto::AccessTokenSource source() {
    return [this]() -> QCoro::Task<std::optional<QString>> { return read(QPointer<TokenStore>(this)); };
  }
  // Wakes the reads that are waiting now and leaves hold as it is, so tests clear hold first or
  // the next read would wait again.
  void release() { Q_EMIT released(); }

 Q_SIGNALS:
  void released();

 private:
  static QCoro::Task<std::optional<QString>> read(QPointer<TokenStore> self) {
    ++self->reads;
    if (self->hold) {
      co_await qCoro(self.data(), &TokenStore::released);
    }
    // The token is looked up after the wait, so a held read gives the value stored at release, not
    // the one stored when it was asked for.
    co_return std::optional<QString>(self->token);  // a copy: QCoro moves what co_return names
  }
};

// Gives the error text, or a null string when the task succeeds. Other exception types pass
// through and fail the test.
QString failureOf(QCoro::Task<> task) {
  try {
    await(std::move(task));
  } catch (const SocketStateError& error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

QStringList subscribedOperations(FakeWsServer& server, int index) {
  QStringList result;
  for (const auto& m : server.received(index, QStringLiteral("subscribe"))) {
    const QString query = m.value("payload").toObject().value("query").toString();
    result << (query.contains(QStringLiteral("UserUpdate")) ? QStringLiteral("UserUpdate")
                                                            : QStringLiteral("BranchUpdate"));
  }
  // Sorted so that a comparison does not depend on the order in which the subscribe messages
  // arrive.
  result.sort();
  return result;
}

// Everything a socket service needs, on loopback.
struct Rig {
  // Members are built in this order and destroyed in reverse: the service comes last because its
  // constructor uses connectivity, tokens and server, and it must go before them.
  FakeClock clock;
  FakeClock::Scope scope{clock};
  ApiHost api;
  FakeWsServer server;
  TokenStore tokens;
  ConnectivityFixture connectivity;
  SocketService service;

  explicit Rig(QStringList kinds = {QStringLiteral("wifi")})
      : connectivity(api.endpoint(), std::move(kinds)),
        service(connectivity.service.get(), tokens.source(), server.url()) {}

  // Moves past the probe's reuse period so the next check really probes.
  void afterReuse() { clock.advance(6s); }
};

}  // namespace

class SocketServiceTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void subscriptionsCarryTheDocumentsTheServerExpects() {
    Rig rig;
    await(rig.service.init());
    auto user = rig.service.subscribeToUser();
    auto branch = rig.service.subscribeToBranch(12);
    QVERIFY(rig.server.waitFor(0, QStringLiteral("subscribe"), 2));
    QSet<QString> ids;
    for (const auto& m : rig.server.received(0, QStringLiteral("subscribe"))) {
      const QString id = m.value("id").toString();
      QVERIFY2(!QUuid::fromString(id).isNull() && QUuid::fromString(id).version() == QUuid::Random, qPrintable(id));
      ids.insert(id);
      const QJsonObject payload = m.value("payload").toObject();
      // A missing key would read as undefined, for which isNull() is false, so the key has to be
      // sent with an explicit null.
      QVERIFY(payload.value("operationName").isNull());
      QCOMPARE(payload.value("extensions").toObject().value("authorization").toString(),
               QStringLiteral("Bearer token-A"));
      if (id == branch->id()) {
        // The outer parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(payload.value("variables").toObject(), (QJsonObject{{"branchId", 12}}));
        QVERIFY(payload.value("query").toString().contains(QStringLiteral("BranchUpdate(branchId: $branchId)")));
        // The spelling is matched literally, so it can change only together with the query.
        QVERIFY(payload.value("query").toString().contains(QStringLiteral("remaningTime")));
      } else {
        QCOMPARE(id, user->id());
        QCOMPARE(payload.value("variables").toObject(), QJsonObject());
        QVERIFY(payload.value("query").toString().contains(QStringLiteral("notificationSentType")));
      }
    }
    // A set drops duplicates, so two messages sharing one id would give 1 here.
    QCOMPARE(ids.size(), 2);

    QSignalSpy results(user.get(), &SocketSubscription::next);
    rig.server.send(0, QJsonObject{{"type", "next"},
                                   {"id", user->id()},
                                   {"payload", QJsonObject{{"data", QJsonObject{{"UserUpdate", QJsonObject{}}}}}}});
    QVERIFY(results.wait(5000));
    QVERIFY(results.at(0).at(0).toJsonObject().value("data").toObject().contains("UserUpdate"));
  }

  void concurrentSubscriptionsShareOneClientAndOneSocket() {
    Rig rig;
    QSignalSpy created(&rig.service, &SocketService::clientCreated);
    // Holding the token keeps the first connect unfinished while the second subscription is made,
    // which is when a second client could be built by mistake.
    rig.tokens.hold = true;
    auto first = rig.service.subscribeToUser();
    auto second = rig.service.subscribeToBranch(1);
    QVERIFY(waitUntil([&] { return rig.tokens.reads == 1; }));
    rig.tokens.hold = false;
    rig.tokens.release();
    QVERIFY(rig.server.waitFor(0, QStringLiteral("subscribe"), 2));
    QCOMPARE(created.size(), 1);
    QCOMPARE(rig.server.connectionCount(), 1);
  }

  void startWithoutTokenFailsAndRestartIsQuiet() {
    Rig rig;
    rig.tokens.token.reset();
    QCOMPARE(failureOf(rig.service.init()), QStringLiteral("Cannot connect: no auth token"));
    // The token is still absent, yet this must not throw as init() did: an exception out of await
    // would fail the test.
    await(rig.service.reconnect());
    QVERIFY(rig.service.client() == nullptr);
  }

  void subscriptionMadeOfflineStartsWhenTheNetworkReturns() {
    Rig rig({QStringLiteral("none")});
    await(rig.service.init());  // offline: succeeds without a client
    QVERIFY(rig.service.client() == nullptr);
    auto user = rig.service.subscribeToUser();
    auto branch = rig.service.subscribeToBranch(5);
    QSignalSpy ended(branch.get(), &SocketSubscription::completed);
    QVERIFY(user->isActive());
    QVERIFY(branch->isActive());
    // A negated wait checks an absence: it passes when the condition stays false for the whole 100
    // ms.
    QVERIFY(!waitUntil([&] { return rig.server.connectionCount() > 0; }, 100ms));

    QVERIFY(rig.connectivity.platformChanged({QStringLiteral("ethernet")}));
    QVERIFY(rig.server.waitFor(0, QStringLiteral("subscribe"), 2));
    QCOMPARE(subscribedOperations(rig.server, 0), (QStringList{"BranchUpdate", "UserUpdate"}));
    QCOMPARE(ended.size(), 0);
  }

  void goingOfflineClosesTheSocketAndComingBackResubscribes() {
    Rig rig;
    await(rig.service.init());
    auto user = rig.service.subscribeToUser();
    QVERIFY(rig.server.waitFor(0, QStringLiteral("subscribe")));
    QVERIFY(rig.connectivity.platformChanged({QStringLiteral("none")}));
    QVERIFY(rig.service.client() == nullptr);
    QVERIFY(rig.server.waitForClosed(0));
    QVERIFY(user->isActive());

    QVERIFY(rig.connectivity.platformChanged({QStringLiteral("wifi")}));
    QVERIFY(rig.server.waitFor(1, QStringLiteral("subscribe")));
    // The same id on the new connection shows that the old handle was carried over, so its holder
    // need not subscribe again.
    QCOMPARE(rig.server.received(1, QStringLiteral("subscribe")).first().value("id").toString(), user->id());
    QSignalSpy results(user.get(), &SocketSubscription::next);
    rig.server.send(
        1, QJsonObject{{"type", "next"}, {"id", user->id()}, {"payload", QJsonObject{{"data", QJsonObject{}}}}});
    QVERIFY(results.wait(5000));
  }

  void signOutClosesTheSocketAndTheNextUserGetsTheUserStream() {
    Rig rig;
    await(rig.service.init());
    auto user = rig.service.subscribeToUser();
    auto branch = rig.service.subscribeToBranch(1);
    QSignalSpy userEnded(user.get(), &SocketSubscription::completed);
    QSignalSpy branchEnded(branch.get(), &SocketSubscription::completed);
    QSignalSpy userResults(user.get(), &SocketSubscription::next);
    QVERIFY(rig.server.waitFor(0, QStringLiteral("subscribe"), 2));

    rig.service.dispose();
    QVERIFY(rig.service.isDisposed());
    QVERIFY(rig.server.waitForClosed(0));
    QCOMPARE(branchEnded.size(), 1);
    QVERIFY(!branch->isActive());
    QCOMPARE(userEnded.size(), 0);
    QVERIFY(user->isActive());

    // Signed out: a branch stream ends at once, a user stream waits for the next session; nothing
    // connects, also when connectivity changes or time passes.
    auto lateBranch = rig.service.subscribeToBranch(2);
    // The spy is attached after the call returned, so completed has to be emitted later from the
    // event loop; emitted inside subscribeToBranch it would be missed.
    QSignalSpy lateEnded(lateBranch.get(), &SocketSubscription::completed);
    QVERIFY(!lateBranch->isActive());
    QVERIFY(lateEnded.wait(5000));
    // The handle is not read again but must stay in scope: dropping it would cancel the stream,
    // and the next session would carry one user stream instead of two.
    auto lateUser = rig.service.subscribeToUser();
    QVERIFY(rig.connectivity.platformChanged({QStringLiteral("none")}));
    QVERIFY(rig.connectivity.platformChanged({QStringLiteral("wifi")}));
    rig.clock.advance(60s);
    // The closed first connection still counts, hence more than 1 and not more than 0.
    QVERIFY(!waitUntil([&] { return rig.server.connectionCount() > 1; }, 100ms));

    // The next user signs in: one new connection with that user's token carries both user streams.
    rig.tokens.token = QStringLiteral("token-B");
    await(rig.service.init());
    QVERIFY(rig.server.waitFor(1, QStringLiteral("subscribe"), 2));
    QCOMPARE(rig.server.received(1, QStringLiteral("connection_init")).first().value("payload").toObject(),
             (QJsonObject{{"Authorization", "Bearer token-B"}}));
    // Two user streams and no branch: the one from before sign-out and the one made while signed
    // out.
    QCOMPARE(subscribedOperations(rig.server, 1), (QStringList{"UserUpdate", "UserUpdate"}));
    rig.server.send(
        1, QJsonObject{{"type", "next"}, {"id", user->id()}, {"payload", QJsonObject{{"data", QJsonObject{}}}}});
    QVERIFY(userResults.wait(5000));
    QCOMPARE(rig.server.connectionCount(), 2);
  }

  void signOutDuringConnectBuildsNoClient() {
    Rig rig;
    rig.tokens.hold = true;
    const auto init = velto::test::start(rig.service.init());
    QVERIFY(waitUntil([&] { return rig.tokens.reads == 1; }));
    auto user = rig.service.subscribeToUser();
    rig.service.dispose();
    // The token read is still held here, so it is dispose() that must end init(), not the token's
    // arrival.
    QVERIFY(waitUntil([&] { return init->done; }));
    QVERIFY(init->error);
    QVERIFY_THROWS_EXCEPTION(SocketStateError, std::rethrow_exception(init->error));
    try {
      // Thrown a second time because the macro above checks the type but not the message.
      std::rethrow_exception(init->error);
    } catch (const SocketStateError& error) {
      QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("SocketService disposed"));
    }
    rig.tokens.hold = false;
    // The late token now reaches a disposed service and must lead to no connection, even with a
    // user stream waiting.
    rig.tokens.release();
    QVERIFY(!waitUntil([&] { return rig.server.connectionCount() > 0; }, 200ms));
    QVERIFY(rig.service.client() == nullptr);
  }

  void restartReplacesAndClosesTheClient() {
    Rig rig;
    await(rig.service.init());
    auto user = rig.service.subscribeToUser();
    QVERIFY(rig.server.waitFor(0, QStringLiteral("subscribe")));
    // A QPointer becomes null when its object is deleted, so the comparison below cannot be fooled
    // by a new client at the old address; it then requires that a client exists.
    QPointer<GraphQLWsClient> before = rig.service.client();
    await(rig.service.reconnect());
    QVERIFY(rig.service.client() != before.data());
    QVERIFY(rig.server.waitForClosed(0));
    QVERIFY(rig.server.waitFor(1, QStringLiteral("subscribe")));
    QCOMPARE(rig.server.received(1, QStringLiteral("subscribe")).first().value("id").toString(), user->id());
  }

  void cancelAndServerErrorsEndOneStream() {
    Rig rig;
    await(rig.service.init());
    auto refused = rig.service.subscribeToBranch(99);
    auto cancelled = rig.service.subscribeToBranch(1);
    QSignalSpy refusedErrors(refused.get(), &SocketSubscription::error);
    QSignalSpy refusedEnded(refused.get(), &SocketSubscription::completed);
    QVERIFY(rig.server.waitFor(0, QStringLiteral("subscribe"), 2));

    rig.server.send(0, QJsonObject{{"type", "error"},
                                   {"id", refused->id()},
                                   {"payload", QJsonArray{QJsonObject{{"message", "Not a member of this branch"}}}}});
    // The wait is for completed, and the error is counted afterwards: a refused stream must report
    // its error once and also end.
    QVERIFY(refusedEnded.wait(5000));
    QCOMPARE(refusedErrors.size(), 1);
    QVERIFY(!refused->isActive());

    // Copied first, because the handle is gone by the time the server's message is compared.
    const QString cancelledId = cancelled->id();
    cancelled.reset();  // dropping the handle cancels it
    QVERIFY(rig.server.waitFor(0, QStringLiteral("complete")));
    QCOMPARE(rig.server.received(0, QStringLiteral("complete")).first().value("id").toString(), cancelledId);
    // Both ways of ending, refusal by the server and cancelling by the client, must take the
    // stream out of the service's count.
    QCOMPARE(rig.service.activeSubscriptionCount(), 0);
  }
};

VELTO_TEST_CLASS(SocketServiceTest);
#include "socket_service_test.moc"
