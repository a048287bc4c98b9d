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

GraphQLWsRequest branchRequest(int branchId) {
  return GraphQLWsRequest{kQuery, QJsonObject{{QStringLiteral("branchId"), branchId}}, QJsonValue::Undefined, {}};
}

// A token source the test can change between connection attempts.
struct Tokens {
  std::optional<QString> current = QStringLiteral("token-1");
  int reads = 0;
  velto::AccessTokenSource source() {
    return [this]() -> QCoro::Task<std::optional<QString>> { return read(this); };
  }
  static QCoro::Task<std::optional<QString>> read(Tokens* tokens) {
    ++tokens->reads;
    co_return std::optional<QString>(tokens->current);  // a copy: QCoro moves what co_return names
  }
};

QStringList ids(const QList<QJsonObject>& messages) {
  QStringList result;
  for (const auto& m : messages) {
    result << m.value(QStringLiteral("id")).toString();
  }
  result.sort();
  return result;
}

}  // namespace

class GraphQLWsClientTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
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
    QVERIFY(payload.contains(QStringLiteral("operationName")));
    QVERIFY(payload.value(QStringLiteral("operationName")).isNull());
    QCOMPARE(payload.value(QStringLiteral("query")).toString(), kQuery);
    QCOMPARE(payload.value(QStringLiteral("variables")).toObject(), (QJsonObject{{"branchId", 4}}));
    QCOMPARE(payload.value(QStringLiteral("extensions")), expected);
  }

  void connectsWithTokenAndSubscribesAfterAck() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    FakeWsServer server;
    server.autoAck = false;
    Tokens tokens;
    GraphQLWsClient client(server.url(), tokens.source());
    QCOMPARE(client.state(), GraphQLWsClient::State::Idle);
    QVERIFY(!waitUntil([&] { return server.connectionCount() > 0; }, 100ms));  // lazy: nothing to send yet

    client.subscribe(QStringLiteral("s1"), branchRequest(3));
    QVERIFY(server.waitFor(0, QStringLiteral("connection_init")));
    QCOMPARE(server.connection(0).subprotocol, QStringLiteral("graphql-transport-ws"));
    QCOMPARE(server.connection(0).received.first(),
             message("connection_init", {}, QJsonObject{{"Authorization", "Bearer token-1"}}));
    QVERIFY(server.roundTrip(0));
    QVERIFY(server.received(0, QStringLiteral("subscribe")).isEmpty());  // not before the ack

    QSignalSpy acknowledged(&client, &GraphQLWsClient::acknowledged);
    server.send(0, message("connection_ack"));
    QVERIFY(server.waitFor(0, QStringLiteral("subscribe")));
    QCOMPARE(acknowledged.size(), 1);
    QCOMPARE(client.state(), GraphQLWsClient::State::Ready);
    const QJsonObject subscribe = server.received(0, QStringLiteral("subscribe")).first();
    QCOMPARE(subscribe.value(QStringLiteral("id")).toString(), QStringLiteral("s1"));
    QCOMPARE(subscribe.value(QStringLiteral("payload")).toObject(),
             (QJsonObject{{"operationName", QJsonValue::Null},
                          {"variables", QJsonObject{{"branchId", 3}}},
                          {"query", kQuery},
                          {"extensions", QJsonObject{{"authorization", "Bearer token-1"}}}}));

    // Results reach the subscription; a later subscription goes out at once.
    QSignalSpy next(&client, &GraphQLWsClient::next);
    server.send(0, message("next", "s1", QJsonObject{{"data", QJsonObject{{"BranchUpdate", QJsonObject{{"id", 9}}}}}}));
    QVERIFY(next.wait(5000));
    QCOMPARE(next.at(0).at(0).toString(), QStringLiteral("s1"));
    QCOMPARE(
        next.at(0).at(1).toJsonObject().value("data").toObject().value("BranchUpdate").toObject().value("id").toInt(),
        9);
    client.subscribe(QStringLiteral("s2"), branchRequest(4));
    QVERIFY(server.waitFor(0, QStringLiteral("subscribe"), 2));
    QCOMPARE(server.connectionCount(), 1);
  }

  void keepAlivePingsThirtySecondsAfterAckAndEachPong() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    FakeWsServer server;
    Tokens tokens;
    GraphQLWsClient client(server.url(), tokens.source());
    client.subscribe(QStringLiteral("s1"), branchRequest(1));
    QVERIFY(server.waitFor(0, QStringLiteral("subscribe")));

    clock.advance(29999ms);
    QVERIFY(server.roundTrip(0));  // the server's own ping is answered with pong
    QVERIFY(server.received(0, QStringLiteral("ping")).isEmpty());
    clock.advance(1ms);
    QVERIFY(server.waitFor(0, QStringLiteral("ping"), 1));

    // The pong (sent at once by the server, so it arrives before the answer to this round trip)
    // restarts the 30 s.
    QVERIFY(server.roundTrip(0));
    clock.advance(29999ms);
    QVERIFY(server.roundTrip(0));
    QCOMPARE(server.received(0, QStringLiteral("ping")).size(), 1);
    clock.advance(1ms);
    QVERIFY(server.waitFor(0, QStringLiteral("ping"), 2));
    QCOMPARE(client.state(), GraphQLWsClient::State::Ready);
  }

  void unansweredPingCountsAsALostConnection() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    FakeWsServer server;
    server.autoPong = false;
    Tokens tokens;
    GraphQLWsClient client(server.url(), tokens.source());
    client.subscribe(QStringLiteral("s1"), branchRequest(1));
    QVERIFY(server.waitFor(0, QStringLiteral("subscribe")));
    clock.advance(30s);
    QVERIFY(server.waitFor(0, QStringLiteral("ping")));
    clock.advance(29999ms);
    QCOMPARE(client.state(), GraphQLWsClient::State::Ready);
    clock.advance(1ms);
    QCOMPARE(client.state(), GraphQLWsClient::State::WaitingToReconnect);
    QVERIFY(server.waitForClosed(0));
    clock.advance(5s);
    QVERIFY(server.waitFor(1, QStringLiteral("subscribe")));
  }

  void reconnectsFiveSecondsAfterALossWithAFreshToken() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    FakeWsServer server;
    Tokens tokens;
    GraphQLWsClient client(server.url(), tokens.source());
    client.subscribe(QStringLiteral("s1"), branchRequest(1));
    client.subscribe(QStringLiteral("s2"), branchRequest(2));
    client.subscribe(QStringLiteral("gone"), branchRequest(3));
    QVERIFY(server.waitFor(0, QStringLiteral("subscribe"), 3));
    client.unsubscribe(QStringLiteral("gone"));
    QVERIFY(server.waitFor(0, QStringLiteral("complete")));
    QCOMPARE(server.received(0, QStringLiteral("complete")).first(), message("complete", "gone"));

    tokens.current = QStringLiteral("token-2");
    server.closeConnection(0, 1011);
    QVERIFY(waitUntil([&] { return client.state() == GraphQLWsClient::State::WaitingToReconnect; }));
    clock.advance(4999ms);
    QCOMPARE(client.connectionAttempts(), 1);
    clock.advance(1ms);
    QCOMPARE(client.connectionAttempts(), 2);
    QVERIFY(server.waitFor(1, QStringLiteral("subscribe"), 2));
    QCOMPARE(server.received(1, QStringLiteral("connection_init")).first().value("payload").toObject(),
             (QJsonObject{{"Authorization", "Bearer token-2"}}));
    QCOMPARE(ids(server.received(1, QStringLiteral("subscribe"))), (QStringList{"s1", "s2"}));
    QCOMPARE(server.received(1, QStringLiteral("subscribe"))
                 .first()
                 .value("payload")
                 .toObject()
                 .value("extensions")
                 .toObject()
                 .value("authorization")
                 .toString(),
             QStringLiteral("Bearer token-2"));
  }

  void refusedConnectionIsTriedAgainEveryFiveSeconds() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    FakeWsServer server;
    Tokens tokens;
    tokens.current.reset();  // no token at the first attempt: nothing is sent, try again later
    GraphQLWsClient client(server.url(), tokens.source());
    client.subscribe(QStringLiteral("s1"), branchRequest(1));
    QVERIFY(waitUntil([&] { return client.state() == GraphQLWsClient::State::WaitingToReconnect; }));
    QVERIFY(server.received(0, QStringLiteral("connection_init")).isEmpty());
    tokens.current = QStringLiteral("token-3");
    clock.advance(5s);
    QVERIFY(server.waitFor(1, QStringLiteral("subscribe")));
    QCOMPARE(tokens.reads, 2);
  }

  void errorAndCompleteEndSubscriptions() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    FakeWsServer server;
    Tokens tokens;
    GraphQLWsClient client(server.url(), tokens.source());
    QSignalSpy errors(&client, &GraphQLWsClient::subscriptionError);
    QSignalSpy completes(&client, &GraphQLWsClient::subscriptionComplete);
    client.subscribe(QStringLiteral("refused"), branchRequest(1));
    client.subscribe(QStringLiteral("finished"), branchRequest(2));
    client.subscribe(QStringLiteral("kept"), branchRequest(3));
    QVERIFY(server.waitFor(0, QStringLiteral("subscribe"), 3));

    server.send(0, message("error", "refused", QJsonArray{QJsonObject{{"message", "Forbidden"}}}));
    server.send(0, message("complete", "finished"));
    QVERIFY(waitUntil([&] { return completes.size() == 2; }));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("refused"));
    QCOMPARE(errors.at(0).at(1).toJsonArray().at(0).toObject().value("message").toString(),
             QStringLiteral("Forbidden"));
    QCOMPARE(completes.at(0).at(0).toString(), QStringLiteral("refused"));
    QCOMPARE(completes.at(1).at(0).toString(), QStringLiteral("finished"));
    QCOMPARE(client.subscriptionCount(), 1);

    // Only the subscription still held is sent again on the next connection.
    server.closeConnection(0);
    QVERIFY(waitUntil([&] { return client.state() == GraphQLWsClient::State::WaitingToReconnect; }));
    clock.advance(5s);
    QVERIFY(server.waitFor(1, QStringLiteral("subscribe")));
    QVERIFY(server.roundTrip(1));
    QCOMPARE(ids(server.received(1, QStringLiteral("subscribe"))), QStringList{"kept"});
  }

  void invalidMessageClosesWith4400AndReconnects() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    FakeWsServer server;
    Tokens tokens;
    GraphQLWsClient client(server.url(), tokens.source());
    client.subscribe(QStringLiteral("s1"), branchRequest(1));
    QVERIFY(server.waitFor(0, QStringLiteral("subscribe")));
    server.sendText(0, QStringLiteral("not json"));
    QVERIFY(server.waitForClosed(0));
    QCOMPARE(server.connection(0).closeCode, 4400);
    clock.advance(5s);
    QVERIFY(server.waitFor(1, QStringLiteral("subscribe")));
  }

  void closeEndsEverythingForGood() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    FakeWsServer server;
    Tokens tokens;
    GraphQLWsClient client(server.url(), tokens.source());
    QSignalSpy completes(&client, &GraphQLWsClient::subscriptionComplete);
    client.subscribe(QStringLiteral("s1"), branchRequest(1));
    client.subscribe(QStringLiteral("s2"), branchRequest(2));
    QVERIFY(server.waitFor(0, QStringLiteral("subscribe"), 2));

    client.close();
    QCOMPARE(client.state(), GraphQLWsClient::State::Closed);
    QCOMPARE(completes.size(), 2);
    QVERIFY(server.waitForClosed(0));
    QCOMPARE(server.connection(0).closeCode, 1000);
    clock.advance(60s);
    client.subscribe(QStringLiteral("s3"), branchRequest(3));
    QCOMPARE(client.connectionAttempts(), 1);
    QVERIFY(!waitUntil([&] { return server.connectionCount() > 1; }, 100ms));
  }
};

VELTO_TEST_CLASS(GraphQLWsClientTest);
#include "graphql_ws_client_test.moc"
