/*
 * Drives GraphQLWsClient over a real loopback websocket while its timers follow a fake clock.
 * Apart from the serializer table, a test builds a WsHarness, subscribes, and then alternates
 * between advancing the clock, which makes keep-alive and reconnect timers due, and waiting in
 * real time for what the server recorded. Connection indexes tell the attempts apart: index 0 is
 * the first socket and index 1 the one opened after a loss. To show that something was not sent, a
 * test uses roundTrip() as a barrier or a short wait that has to fail.
 */
#include "core/services/graphql_ws_client.h"
#include "fake_ws_server.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using velto::GraphQLWsClient;
using velto::GraphQLWsRequest;
using velto::WsAuthSerializer;
using velto::test::FakeClock;
using velto::test::FakeWsServer;
using velto::test::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString kQuery =
    QStringLiteral("subscription OnBranchUpdate($branchId: Int!) { BranchUpdate(branchId: $branchId) { id } }");

// Leaves out the members that are not given: an empty id or an undefined payload adds no key. That
// lets a whole received object be compared with the result, as with message("complete", "gone"),
// which has no payload.
QJsonObject message(const QString& type, const QString& id = {}, const QJsonValue& payload = QJsonValue::Undefined) {
  QJsonObject result{{QStringLiteral("type"), type}};
  if (!id.isEmpty()) {
    result.insert(QStringLiteral("id"), id);
  }
  if (!payload.isUndefined()) {
    result.insert(QStringLiteral("payload"), payload);
  }
  return result;
}

// The request has neither extensions nor headers of its own, so an "extensions" member seen by the
// server was added by the client.
GraphQLWsRequest branchRequest(int branchId) {
  return GraphQLWsRequest{kQuery, QJsonObject{{QStringLiteral("branchId"), branchId}}, QJsonValue::Undefined, {}};
}

// A token source the test can change between connection attempts.
struct Tokens {
  std::optional<QString> current = QStringLiteral("token-1");
  // Goes up on each read, also when there is no token to give.
  int reads = 0;
  velto::AccessTokenSource source() {
    // The lambda is no coroutine itself. It hands the pointer to a static one as a parameter,
    // which the coroutine frame keeps, so a suspended read does not depend on the lambda's capture
    // still existing.
    return [this]() -> QCoro::Task<std::optional<QString>> { return read(this); };
  }
  static QCoro::Task<std::optional<QString>> read(Tokens* tokens) {
    ++tokens->reads;
    co_return std::optional<QString>(tokens->current);  // a copy: QCoro moves what co_return names
  }
};

// Sorted, so that a comparison does not depend on the order in which the client sent its
// subscriptions.
QStringList ids(const QList<QJsonObject>& messages) {
  QStringList result;
  for (const auto& m : messages) {
    result << m.value(QStringLiteral("id")).toString();
  }
  result.sort();
  return result;
}

// What every test here starts with: a fake clock in force, a loopback server and a client on it
// (which connects only once it has something to send, so the server's switches may still change).
struct WsHarness {
  // The order of these members matters. The clock is in force before the server and client are
  // built, and the client needs the server's url and the token source. Destruction runs backwards,
  // so the client goes first, while the tokens its source points to still exist.
  FakeClock clock;
  FakeClock::Scope scope{clock};
  FakeWsServer server;
  Tokens tokens;
  GraphQLWsClient client{server.url(), tokens.source()};

  // Subscribes the given ids (to branches 1, 2, ...) and waits until connection `index` sent them.
  bool subscribeAll(const QStringList& subscriptionIds, int index = 0) {
    for (int i = 0; i < subscriptionIds.size(); ++i) {
      client.subscribe(subscriptionIds.at(i), branchRequest(i + 1));
    }
    // The count is the connection's total, so this fits the first subscriptions on a connection;
    // earlier ones would count towards it.
    return server.waitFor(index, QStringLiteral("subscribe"), static_cast<int>(subscriptionIds.size()));
  }
  bool waitingToReconnect() {
    return waitUntil([this] { return client.state() == GraphQLWsClient::State::WaitingToReconnect; });
  }
  // The payload of the first message of `type` that connection `index` sent.
  QJsonObject firstPayload(int index, const QString& type) const {
    // first() needs a non-empty list, so wait for a message of this type before calling this.
    return server.received(index, type).first().value(QStringLiteral("payload")).toObject();
  }
};

}  // namespace

// The class has no fields, and the tests that need a server build their own harness, so no
// connection, token or clock time carries over from one test to the next.
class GraphQLWsClientTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Each row gives the request's own extensions, the Authorization header (an empty string means
  // none is set) and the extensions expected in the payload, where undefined stands for a missing
  // key.
  void serializerAddsTheAuthorizationExtension_data() {
    QTest::addColumn<QJsonValue>("extensions");
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<QJsonValue>("expected");
    QTest::newRow("no header, no extensions")
        << QJsonValue(QJsonValue::Undefined) << QString() << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("no header keeps extensions")
        << QJsonValue(QJsonObject{{"trace", 1}}) << QString() << QJsonValue(QJsonObject{{"trace", 1}});
    QTest::newRow("header, no extensions") << QJsonValue(QJsonValue::Undefined) << "Bearer abc"
                                           << QJsonValue(QJsonObject{{"authorization", "Bearer abc"}});
    QTest::newRow("header merges into extensions")
        << QJsonValue(QJsonObject{{"trace", 1}}) << "Bearer abc"
        << QJsonValue(QJsonObject{{"trace", 1}, {"authorization", "Bearer abc"}});
    QTest::newRow("header replaces extensions that are no object")
        << QJsonValue(QStringLiteral("odd")) << "Bearer abc"
        << QJsonValue(QJsonObject{{"authorization", "Bearer abc"}});
  }
  void serializerAddsTheAuthorizationExtension() {
    QFETCH(QJsonValue, extensions);
    QFETCH(QString, authorization);
    QFETCH(QJsonValue, expected);
    GraphQLWsRequest request{kQuery, QJsonObject{{"branchId", 4}}, extensions, {}};
    if (!authorization.isEmpty()) {
      request.headers.insert(QStringLiteral("Authorization"), authorization);
    }
    const QJsonObject payload = WsAuthSerializer::serializeRequest(request);
    // The key has to be present with a null value; a missing key would read as undefined, which is
    // not null.
    QVERIFY(payload.contains(QStringLiteral("operationName")));
    QVERIFY(payload.value(QStringLiteral("operationName")).isNull());
    QCOMPARE(payload.value(QStringLiteral("query")).toString(), kQuery);
    // The extra parentheses keep the macro from splitting the initializer at its commas, since
    // braces do not protect them.
    QCOMPARE(payload.value(QStringLiteral("variables")).toObject(), (QJsonObject{{"branchId", 4}}));
    QCOMPARE(payload.value(QStringLiteral("extensions")), expected);
  }

  void connectsWithTokenAndSubscribesAfterAck() {
    WsHarness h;
    // Holds the handshake after connection_init, so the test can look at what the client sends
    // before the ack. It is set before the subscribe that triggers the connection.
    h.server.autoAck = false;
    QCOMPARE(h.client.state(), GraphQLWsClient::State::Idle);
    QVERIFY(!waitUntil([&] { return h.server.connectionCount() > 0; }, 100ms));  // lazy: nothing to send yet

    h.client.subscribe(QStringLiteral("s1"), branchRequest(3));
    QVERIFY(h.server.waitFor(0, QStringLiteral("connection_init")));
    QCOMPARE(h.server.connection(0).subprotocol, QStringLiteral("graphql-transport-ws"));
    QCOMPARE(h.server.connection(0).received.first(),
             message("connection_init", {}, QJsonObject{{"Authorization", "Bearer token-1"}}));
    // Without this barrier an empty list could just mean that a subscribe is still on its way.
    // Once the pong is in, one sent earlier would have been recorded.
    QVERIFY(h.server.roundTrip(0));
    QVERIFY(h.server.received(0, QStringLiteral("subscribe")).isEmpty());  // not before the ack

    // The spy has to exist before the ack goes out, or it could miss the signal.
    QSignalSpy acknowledged(&h.client, &GraphQLWsClient::acknowledged);
    h.server.send(0, message("connection_ack"));
    // The subscribe follows from the ack, so once it has arrived the signal count and the state
    // can be checked without a further wait.
    QVERIFY(h.server.waitFor(0, QStringLiteral("subscribe")));
    QCOMPARE(acknowledged.size(), 1);
    QCOMPARE(h.client.state(), GraphQLWsClient::State::Ready);
    const QJsonObject subscribe = h.server.received(0, QStringLiteral("subscribe")).first();
    QCOMPARE(subscribe.value(QStringLiteral("id")).toString(), QStringLiteral("s1"));
    QCOMPARE(subscribe.value(QStringLiteral("payload")).toObject(),
             (QJsonObject{{"operationName", QJsonValue::Null},
                          {"variables", QJsonObject{{"branchId", 3}}},
                          {"query", kQuery},
                          {"extensions", QJsonObject{{"authorization", "Bearer token-1"}}}}));

    // Results reach the subscription; a later subscription goes out at once.
    QSignalSpy next(&h.client, &GraphQLWsClient::next);
    h.server.send(0,
                  message("next", "s1", QJsonObject{{"data", QJsonObject{{"BranchUpdate", QJsonObject{{"id", 9}}}}}}));
    QVERIFY(next.wait(5000));
    QCOMPARE(next.at(0).at(0).toString(), QStringLiteral("s1"));
    QCOMPARE(
        next.at(0).at(1).toJsonObject().value("data").toObject().value("BranchUpdate").toObject().value("id").toInt(),
        9);
    h.client.subscribe(QStringLiteral("s2"), branchRequest(4));
    QVERIFY(h.server.waitFor(0, QStringLiteral("subscribe"), 2));
    // Still one connection: the second subscription shared the open socket.
    QCOMPARE(h.server.connectionCount(), 1);
  }

  // On the fake clock, with the ack at 0, there is no ping at 29999 ms and the first comes at
  // 30000 ms. Its pong starts the count again, so there is still one ping at 59999 ms and a second
  // at 60000 ms. Stepping 29999 ms and then 1 ms pins the limit from both sides.
  void keepAlivePingsThirtySecondsAfterAckAndEachPong() {
    WsHarness h;
    QVERIFY(h.subscribeAll({"s1"}));

    h.clock.advance(29999ms);
    QVERIFY(h.server.roundTrip(0));  // the server's own ping is answered with pong
    QVERIFY(h.server.received(0, QStringLiteral("ping")).isEmpty());
    h.clock.advance(1ms);
    QVERIFY(h.server.waitFor(0, QStringLiteral("ping"), 1));

    // The pong (sent at once by the server, so it arrives before the answer to this round trip)
    // restarts the 30 s.
    QVERIFY(h.server.roundTrip(0));
    h.clock.advance(29999ms);
    QVERIFY(h.server.roundTrip(0));
    QCOMPARE(h.server.received(0, QStringLiteral("ping")).size(), 1);
    h.clock.advance(1ms);
    QVERIFY(h.server.waitFor(0, QStringLiteral("ping"), 2));
    QCOMPARE(h.client.state(), GraphQLWsClient::State::Ready);
  }

  // The ping goes out at 30 s and stays unanswered. At 59.999 s the client is still Ready, at 60 s
  // it gives the connection up, and after 5 s more it connects again and repeats the subscription.
  void unansweredPingCountsAsALostConnection() {
    WsHarness h;
    h.server.autoPong = false;
    QVERIFY(h.subscribeAll({"s1"}));
    h.clock.advance(30s);
    QVERIFY(h.server.waitFor(0, QStringLiteral("ping")));
    h.clock.advance(29999ms);
    QCOMPARE(h.client.state(), GraphQLWsClient::State::Ready);
    h.clock.advance(1ms);
    // Compared without a wait: the client has to change state within the clock step, before the
    // server has seen the socket close.
    QCOMPARE(h.client.state(), GraphQLWsClient::State::WaitingToReconnect);
    QVERIFY(h.server.waitForClosed(0));
    h.clock.advance(5s);
    QVERIFY(h.server.waitFor(1, QStringLiteral("subscribe")));
  }

  void reconnectsFiveSecondsAfterALossWithAFreshToken() {
    WsHarness h;
    QVERIFY(h.subscribeAll({"s1", "s2", "gone"}));
    // Dropped while the connection is live, so the second connection must carry only "s1" and
    // "s2".
    h.client.unsubscribe(QStringLiteral("gone"));
    QVERIFY(h.server.waitFor(0, QStringLiteral("complete")));
    QCOMPARE(h.server.received(0, QStringLiteral("complete")).first(), message("complete", "gone"));

    // Changed before the loss, so "token-2" in the next connection_init proves that the client
    // read the token again instead of keeping the first one.
    h.tokens.current = QStringLiteral("token-2");
    h.server.closeConnection(0, 1011);
    // The close travels in real time. Advancing the clock before the client has noticed it would
    // use up time before the five-second delay has begun.
    QVERIFY(h.waitingToReconnect());
    h.clock.advance(4999ms);
    QCOMPARE(h.client.connectionAttempts(), 1);
    h.clock.advance(1ms);
    // The attempt is counted during advance() itself; only its traffic needs a wait.
    QCOMPARE(h.client.connectionAttempts(), 2);
    QVERIFY(h.server.waitFor(1, QStringLiteral("subscribe"), 2));
    QCOMPARE(h.firstPayload(1, QStringLiteral("connection_init")), (QJsonObject{{"Authorization", "Bearer token-2"}}));
    QCOMPARE(ids(h.server.received(1, QStringLiteral("subscribe"))), (QStringList{"s1", "s2"}));
    QCOMPARE(h.firstPayload(1, QStringLiteral("subscribe")).value("extensions").toObject().value("authorization"),
             QJsonValue(QStringLiteral("Bearer token-2")));
  }

  void refusedConnectionIsTriedAgainEveryFiveSeconds() {
    WsHarness h;
    h.tokens.current.reset();  // no token at the first attempt: nothing is sent, try again later
    h.client.subscribe(QStringLiteral("s1"), branchRequest(1));
    QVERIFY(h.waitingToReconnect());
    QVERIFY(h.server.received(0, QStringLiteral("connection_init")).isEmpty());
    h.tokens.current = QStringLiteral("token-3");
    h.clock.advance(5s);
    // Index 1, because the attempt without a token also opened a socket, which sent no
    // connection_init.
    QVERIFY(h.server.waitFor(1, QStringLiteral("subscribe")));
    QCOMPARE(h.tokens.reads, 3);  // two connection attempts and the one subscription sent
  }

  // Every "subscribe" carries the token stored when it goes out: after a refresh on a live
  // connection the next subscription sends the new token, while the connection stays as it is.
  void subscriptionCarriesTheTokenStoredWhenSent() {
    WsHarness h;
    QVERIFY(h.subscribeAll({"s1"}));
    QCOMPARE(h.firstPayload(0, QStringLiteral("subscribe")).value("extensions").toObject().value("authorization"),
             QJsonValue(QStringLiteral("Bearer token-1")));

    h.tokens.current = QStringLiteral("token-2");
    h.client.subscribe(QStringLiteral("s2"), branchRequest(2));
    QVERIFY(h.server.waitFor(0, QStringLiteral("subscribe"), 2));
    const QJsonObject second = h.server.received(0, QStringLiteral("subscribe")).at(1);
    QCOMPARE(second.value(QStringLiteral("id")).toString(), QStringLiteral("s2"));
    QCOMPARE(second.value("payload").toObject().value("extensions").toObject().value("authorization"),
             QJsonValue(QStringLiteral("Bearer token-2")));
    // One connection and one connection_init show that the new token reached the server through
    // the subscribe message alone.
    QCOMPARE(h.server.connectionCount(), 1);
    QCOMPARE(h.server.received(0, QStringLiteral("connection_init")).size(), 1);

    // With no token stored any more the message goes without the extension.
    h.tokens.current.reset();
    h.client.subscribe(QStringLiteral("s3"), branchRequest(3));
    QVERIFY(h.server.waitFor(0, QStringLiteral("subscribe"), 3));
    QVERIFY(
        !h.server.received(0, QStringLiteral("subscribe")).at(2).value("payload").toObject().contains("extensions"));
  }

  void errorAndCompleteEndSubscriptions() {
    WsHarness h;
    QSignalSpy errors(&h.client, &GraphQLWsClient::subscriptionError);
    QSignalSpy completes(&h.client, &GraphQLWsClient::subscriptionComplete);
    QVERIFY(h.subscribeAll({"refused", "finished", "kept"}));

    h.server.send(0, message("error", "refused", QJsonArray{QJsonObject{{"message", "Forbidden"}}}));
    h.server.send(0, message("complete", "finished"));
    // An error ends a subscription as well, so "refused" gives both an error and a complete. That
    // makes two completes for one error, and of the three subscriptions only "kept" is left.
    QVERIFY(waitUntil([&] { return completes.size() == 2; }));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("refused"));
    QCOMPARE(errors.at(0).at(1).toJsonArray().at(0).toObject().value("message").toString(),
             QStringLiteral("Forbidden"));
    QCOMPARE(completes.at(0).at(0).toString(), QStringLiteral("refused"));
    QCOMPARE(completes.at(1).at(0).toString(), QStringLiteral("finished"));
    QCOMPARE(h.client.subscriptionCount(), 1);

    // Only the subscription still held is sent again on the next connection.
    h.server.closeConnection(0);
    QVERIFY(h.waitingToReconnect());
    h.clock.advance(5s);
    QVERIFY(h.server.waitFor(1, QStringLiteral("subscribe")));
    // A wrongly repeated "refused" or "finished" might arrive just after "kept"; the round trip
    // makes sure it would be in the list compared next.
    QVERIFY(h.server.roundTrip(1));
    QCOMPARE(ids(h.server.received(1, QStringLiteral("subscribe"))), QStringList{"kept"});
  }

  void invalidMessageClosesWith4400AndReconnects() {
    WsHarness h;
    QVERIFY(h.subscribeAll({"s1"}));
    // Sent as raw text, because send() can only produce valid JSON.
    h.server.sendText(0, QStringLiteral("not json"));
    QVERIFY(h.server.waitForClosed(0));
    // This is the code as the server's socket received it, so it shows what the client chose to
    // send.
    QCOMPARE(h.server.connection(0).closeCode, 4400);
    h.clock.advance(5s);
    QVERIFY(h.server.waitFor(1, QStringLiteral("subscribe")));
  }

  void closeEndsEverythingForGood() {
    WsHarness h;
    QSignalSpy completes(&h.client, &GraphQLWsClient::subscriptionComplete);
    QVERIFY(h.subscribeAll({"s1", "s2"}));

    h.client.close();
    QCOMPARE(h.client.state(), GraphQLWsClient::State::Closed);
    // No wait here: close() has to report both subscriptions complete before it returns.
    QCOMPARE(completes.size(), 2);
    QVERIFY(h.server.waitForClosed(0));
    QCOMPARE(h.server.connection(0).closeCode, 1000);
    // 60 s is well past the 5 s reconnect delay and the 30 s keep-alive. Neither these nor the
    // late subscribe may cause an attempt, so the count stays at 1.
    h.clock.advance(60s);
    h.client.subscribe(QStringLiteral("s3"), branchRequest(3));
    QCOMPARE(h.client.connectionAttempts(), 1);
    // A new socket would show up only once the event loop runs, so the test gives it 100 ms of
    // real time.
    QVERIFY(!waitUntil([&] { return h.server.connectionCount() > 1; }, 100ms));
  }
};

VELTO_TEST_CLASS(GraphQLWsClientTest);
#include "graphql_ws_client_test.moc"
