/*
 * Drives a GraphQLService against a local backend and checks three things: what the caller gets,
 * which requests the backend's journal recorded and which spans reached the collector. A test
 * starts a request with run or runUpload, which give back a shared Outcome at once, then waits for
 * its done flag while the event loop turns. Faults added to the backend before a request decide
 * how it fails. Time-outs run on a FakeClock, moved on only after the journal shows that the
 * request has arrived. Dropped connections are also tested against a small server of the file's
 * own, which counts what really went over the wire.
 */
#include "core/network/graphql_service.h"
#include "core/services/telemetry_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/detach.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::BackendLauncher;
using velto::test::FakeClock;
using velto::test::StorageFixture;
using velto::test::waitUntil;

namespace {

// Faults and journal look-ups find this request by its operation name, GetMe, so renaming it here
// means renaming it in the tests below too.
const QString kGetMe = QStringLiteral("query GetMe { me { id email } }");
// The journal knows it as UploadFile, but the span of a failed upload is expected to carry this
// whole text as its graphql.operation, where a query's span carries the bare name.
const QString kUpload = QStringLiteral("mutation UploadFile($file: Upload!) { uploadFile(file: $file) { url } }");

// The prefix keeps a failure of the wrong type from passing for an expected sentence: the
// comparison fails and prints the text.
QString unexpected(const std::exception& e) { return QStringLiteral("unexpected: ") + QString::fromUtf8(e.what()); }

// The outcome of one request: its data, or the message of its failure.
struct Outcome {
  // Set last, after data or error, so a waiter that sees it true can read both.
  bool done = false;
  // Stays empty when the request fails, so tests check error before they read it.
  std::optional<QJsonObject> data;
  // Empty means that no failure was caught.
  QString error;
};

// Takes the document and the outcome by value: the coroutine is still running after run has
// returned, and its frame must own what it reads later. The service is a bare pointer, so it must
// live until the request ends, unless the coroutine is never resumed, as in the teardown test.
QCoro::Task<> runInto(GraphQLService* service, QString document, bool billing, std::shared_ptr<Outcome> outcome) {
  try {
    QCoro::Task<std::optional<QJsonObject>> task = service->query(document, QJsonObject(), billing);
    outcome->data = co_await std::move(task);
  } catch (const AppException& e) {
    // This message is stored without a prefix, since it is the sentence the tests compare.
    outcome->error = e.message();
  } catch (const std::exception& e) {
    outcome->error = unexpected(e);
  }
  outcome->done = true;
}

const QString kJpeg = QStringLiteral("image/jpeg");
const QString kUserService = QStringLiteral("/user-service/");
// The place in the request that the file part fills. In a GraphQL multipart request the variable
// itself is sent as null, as uploadVariables does, and a map entry points the part at this path.
const QString kFileVariable = QStringLiteral("variables.file");
QJsonObject uploadVariables() { return {{QStringLiteral("file"), QJsonValue::Null}}; }

// The counterpart of runInto for mutate. The dropped-connection test needs both, because a query
// may be sent twice and a mutation may not.
QCoro::Task<> mutateInto(GraphQLService* service, QString document, std::shared_ptr<Outcome> outcome) {
  try {
    QCoro::Task<std::optional<QJsonObject>> task = service->mutate(document);
    outcome->data = co_await std::move(task);
  } catch (const AppException& e) {
    outcome->error = e.message();
  }
  outcome->done = true;
}

// An upload gives the whole response object, so its caller reads data, then uploadFile, then url.
// A query's result already starts at the fields inside data.
QCoro::Task<> uploadInto(GraphQLService* service, QString path, std::shared_ptr<Outcome> outcome) {
  try {
    QCoro::Task<QJsonObject> task =
        service->uploadMultipart(path, kJpeg, kUpload, kUserService, kFileVariable, uploadVariables());
    outcome->data = co_await std::move(task);
  } catch (const AppException& e) {
    outcome->error = e.message();
  }
  outcome->done = true;
}

// Starts a query (or an upload); the outcome is shared with the running request, which may outlive
// a failed test.
std::shared_ptr<Outcome> run(GraphQLService* service, const QString& document, bool billing = false) {
  auto outcome = std::make_shared<Outcome>();
  // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on without
  // its Task object, so the request is under way when run returns.
  runInto(service, document, billing, outcome);
  return outcome;
}
std::shared_ptr<Outcome> runUpload(GraphQLService* service, const QString& path) {
  auto outcome = std::make_shared<Outcome>();
  uploadInto(service, path, outcome);
  return outcome;
}

// The session-expired callback must return a task, so the count goes through a coroutine. The
// counter belongs to the test and must outlive the service's last call.
QCoro::Task<> countCall(int* counter) {
  ++*counter;
  co_return;
}

// Counts exact matches; a span without a name reads as an empty string and is not counted.
int countSpans(const QJsonArray& spans, const QString& name) {
  int count = 0;
  for (const QJsonValue& span : spans) {
    count += span.toObject().value(QStringLiteral("name")).toString() == name ? 1 : 0;
  }
  return count;
}

// A loopback server that reads each request whole (headers and body) and closes the connection
// without answering: the connection drops before any answer.
class DroppingServer : public QObject {
 public:
  DroppingServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
      // One newConnection signal can stand for several waiting connections, so the loop takes them
      // until none is left.
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        // The abort in read emits disconnected while read is still using the socket; deleteLater
        // puts the deletion off until control is back in the event loop.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    // Port 0 lets the system pick a free port, which url reads back, so url is of use only after
    // this call.
    m_server.listen(QHostAddress::LocalHost, 0);
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
  QList<QByteArray> bodies;  // one per request read whole

 private:
  // A request can arrive in several pieces, so the bytes gather per socket until the headers and
  // the announced body are there. With the blank line found at 120 and a length of 40, it waits
  // for 120 + 4 + 40 = 164 bytes and takes the 40 that start at 124.
  void read(QTcpSocket* socket) {
    // The reference points into the hash, so the entry may be removed only after the last use of
    // buffer.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
      return;
    }
    // Without a Content-Length header the length stays 0, and the request counts as whole once its
    // headers are in.
    qsizetype length = 0;
    for (const QByteArray& line : buffer.left(end).split('\n')) {
      // Header names ignore case, hence the lower-casing. The name and its colon take 15
      // characters, and trimmed removes the carriage return that splitting at the line feed leaves
      // behind.
      if (line.toLower().startsWith("content-length:")) {
        length = line.mid(15).trimmed().toLongLong();
      }
    }
    if (buffer.size() < end + 4 + length) {
      return;
    }
    bodies.append(buffer.mid(end + 4, length));
    // Done before the socket goes away, so a later socket at the same address starts with an empty
    // buffer.
    m_buffers.remove(socket);
    socket->abort();
  }

  QTcpServer m_server;
  QHash<QTcpSocket*, QByteArray> m_buffers;
};

}  // namespace

// The backend is started once and shared by the tests. Each test builds its own storage and
// service, so tokens and the session-expired state do not pass from one test to the next.
class GraphQLServiceTest : public QObject {
  Q_OBJECT

  BackendLauncher m_backend;
  // Made only by the tests that check spans. The global instance points at this object without
  // owning it.
  std::unique_ptr<TelemetryService> m_telemetry;

  // Exports whatever telemetry holds and gives the spans the collector has received.
  QJsonArray exportedSpans() {
    // With nothing queued there is no batch to wait for, so the wait below ends at once.
    bool finished = m_telemetry->queuedSpanCount() == 0;
    // Connected before the export starts, so a batch that finishes quickly is not missed.
    auto connection = connect(m_telemetry.get(), &TelemetryService::batchFinished, this, [&] { finished = true; });
    if (!finished) {
      velto::detach(m_telemetry->exportNow());
    }
    waitUntil([&] { return finished; });
    // The lambda writes to a local variable, so it must be cut off before the function returns.
    disconnect(connection);
    return m_backend.traces();
  }

 private Q_SLOTS:
  void initTestCase() {
    VELTO_REQUIRE_BACKEND();
    QVERIFY2(m_backend.start(), qPrintable(m_backend.errorString()));
    m_backend.applyToEnvironment();
  }
  void cleanupTestCase() {
    BackendLauncher::clearEnvironment();
    m_backend.stop();
  }
  void init() {
    // Repeated for each test and data row, because some tests point VELTO_API_URL at a closed port
    // or at another server, and the next one must find the backend again.
    m_backend.applyToEnvironment();
    m_backend.clearFaults();
    // The tests take first entries and exact counts from the journal, so leftovers would falsify
    // them.
    m_backend.clearJournal();
    m_backend.clearTraces();
  }
  void cleanup() {
    // Cleared before the object is destroyed, so the global instance never points at a dead one.
    TelemetryService::setInstance(nullptr);
    m_telemetry.reset();
  }

  // The order matters: the anonymous request goes first, while storage holds no token, and only
  // then can the missing authorization header be checked.
  void headersVariablesAndEndpoints() {
    StorageFixture f;
    GraphQLService service(f.storage());
    await(service.query(QStringLiteral("query Anonymous { __typename }")));
    const QJsonObject anonymous = m_backend.journal(QStringLiteral("Anonymous")).first().toObject();
    const QJsonObject headers = anonymous.value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("client-type")).toString(), QStringLiteral("native"));
    QCOMPARE(headers.value(QStringLiteral("apollo-require-preflight")).toString(), QStringLiteral("true"));
    QVERIFY(!headers.contains(QStringLiteral("authorization")));
    QCOMPARE(anonymous.value(QStringLiteral("variables")).toObject(), QJsonObject());

    const QJsonObject session = m_backend.login();
    await(service.setToken(session.value(QStringLiteral("accessToken")).toString(),
                           session.value(QStringLiteral("refreshToken")).toString()));
    const auto data = await(service.query(kGetMe));
    QVERIFY(data.has_value());
    QCOMPARE(data->value(QStringLiteral("me")).toObject().value(QStringLiteral("email")).toString(),
             QStringLiteral("owner@velto.test"));
    const QJsonObject me = m_backend.journal(QStringLiteral("GetMe")).first().toObject();
    // The journal masks the token, so this proves that a bearer header was sent, not which token
    // it held.
    QCOMPARE(me.value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")).toString(),
             QStringLiteral("Bearer ***"));

    // The billing client is made on the first billing request, not with the service.
    QVERIFY(!service.hasBillingClient());
    await(service.query(QStringLiteral("query BillingTypename { __typename }"), {}, true));
    QVERIFY(service.hasBillingClient());
    // The same operation is looked up per endpoint: it must have reached billing and left main
    // untouched.
    QCOMPARE(m_backend.journal(QStringLiteral("BillingTypename"), QStringLiteral("billing")).size(), 1);
    QCOMPARE(m_backend.journal(QStringLiteral("BillingTypename"), QStringLiteral("main")).size(), 0);
  }

  // Every kind of request failure gives its sentence; network failures send no span, the others
  // one span each, which the collector decodes.
  void failureSentences_data() {
    // Either a rule for the backend or an object with a url key, which failureSentences reads
    // itself to send the request elsewhere.
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<bool>("traced");
    // The rule is tied to GetMe, so the log-in that comes before the request is not hit by it.
    auto fault = [](const QString& kind, const QString& message = QString()) {
      QJsonObject rule{{QStringLiteral("operation"), QStringLiteral("GetMe")}, {QStringLiteral("kind"), kind}};
      if (!message.isEmpty()) {
        rule.insert(QStringLiteral("message"), message);
      }
      return rule;
    };
    QTest::newRow("server message") << fault(QStringLiteral("graphqlError"), QStringLiteral("Branch not found"))
                                    << QStringLiteral("Branch not found") << true;
    QTest::newRow("HTML error page") << fault(QStringLiteral("http502")) << GraphQLService::kInvalidResponseMessage
                                     << true;
    // An endpoint that answers 404 with a JSON body that is no GraphQL response.
    QTest::newRow("JSON error status") << QJsonObject{{QStringLiteral("url"), QStringLiteral("notGraphQL")}}
                                       << GraphQLService::kServerUnreachableMessage << true;
    // An answer that carries both data and an error counts as a failure, and the caller sees the
    // error's text.
    QTest::newRow("partial data") << fault(QStringLiteral("partialData"), QStringLiteral("Stock service down"))
                                  << QStringLiteral("Stock service down") << true;
    // Qt's HTTP stack sends a request once more when a kept-alive connection closes before any
    // answer, so the connection is dropped on every attempt.
    QJsonObject dropped = fault(QStringLiteral("commitThenDrop"));
    dropped.insert(QStringLiteral("always"), true);
    QTest::newRow("connection dropped") << dropped << GraphQLService::kNetworkMessage << false;
    QTest::newRow("only the word unauthenticated") << fault(QStringLiteral("unauthorized:unauthenticatedMessage"))
                                                   << GraphQLService::kSessionExpiredMessage << true;
    // The 1500 ms are real time: they hold the answer back while the test moves the fake clock
    // past the time-out.
    QTest::newRow("time-out") << QJsonObject{{QStringLiteral("operation"), QStringLiteral("GetMe")},
                                             {QStringLiteral("delayMs"), 1500}}
                              << GraphQLService::kTimeoutMessage << true;
    QTest::newRow("refused connection") << QJsonObject{{QStringLiteral("url"), QStringLiteral("closed")}}
                                        << GraphQLService::kNetworkMessage << false;
  }
  void failureSentences() {
    QFETCH(QJsonObject, fault);
    QFETCH(QString, sentence);
    QFETCH(bool, traced);
    FakeClock clock;
    // In place before telemetry and the service are built, so nothing they start runs on real
    // time.
    FakeClock::Scope scope(clock);
    m_telemetry = std::make_unique<TelemetryService>();
    m_telemetry->initialize({QUrl(m_backend.tracesUrl()), QString()});
    TelemetryService::setInstance(m_telemetry.get());
    StorageFixture f;
    GraphQLService service(f.storage());
    const QJsonObject session = m_backend.login();
    // Only the access token is stored. With no refresh token at hand, the unauthenticated case
    // must end in the session-expired sentence without a refresh being sent, which the journal
    // check below confirms.
    f.entries.insert(QStringLiteral("accessToken"), session.value(QStringLiteral("accessToken")).toString());

    QTcpServer closed;
    if (fault.value(QStringLiteral("url")) == QStringLiteral("closed")) {
      // Listening and closing again yields a port that was free a moment ago, so the connection is
      // refused. The service already exists here, so the case relies on it reading VELTO_API_URL
      // no earlier than the request.
      QVERIFY(closed.listen(QHostAddress::LocalHost));
      const quint16 port = closed.serverPort();
      closed.close();
      qputenv("VELTO_API_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    } else if (fault.value(QStringLiteral("url")) == QStringLiteral("notGraphQL")) {
      qputenv("VELTO_API_URL", (m_backend.controlUrl() + QStringLiteral("/no-such-route")).toUtf8());
    } else {
      m_backend.addFault(fault);
    }
    const auto outcome = run(&service, kGetMe, false);
    if (fault.contains(QStringLiteral("delayMs"))) {
      // The request must have arrived, with its time-out running, before the clock jumps; moved
      // earlier, the clock would pass the limit before there was anything to expire.
      QVERIFY(waitUntil([&] { return !m_backend.journal(QStringLiteral("GetMe")).isEmpty(); }));
      clock.advance(GraphQLService::kTimeout);
    }
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->error, sentence);
    QCOMPARE(m_backend.journal(QStringLiteral("RefreshAccessToken")).size(), 0);

    const QJsonArray spans = exportedSpans();
    // Exactly one span or none, so a failure reported twice is caught as well.
    QCOMPARE(countSpans(spans, QStringLiteral("graphql_error")), traced ? 1 : 0);
    if (traced) {
      const QJsonObject span = spans.first().toObject();
      QCOMPARE(
          span.value(QStringLiteral("attributes")).toObject().value(QStringLiteral("graphql.operation")).toString(),
          QStringLiteral("GetMe"));
      QCOMPARE(span.value(QStringLiteral("status")).toObject().value(QStringLiteral("code")).toInt(), 2);
      QCOMPARE(span.value(QStringLiteral("resource")).toObject().value(QStringLiteral("service.name")).toString(),
               QStringLiteral("velto business desktop app"));
      // No credential ever reaches the collector.
      const QString text = QString::fromUtf8(QJsonDocument(span).toJson());
      QVERIFY(!text.contains(session.value(QStringLiteral("accessToken")).toString()));
    }
  }

  // Refusals that arrive after the refresh has finished carry a token that has been replaced: they
  // are resent with the current token and start no refresh of their own. Timing differs from run to
  // run, so the case runs twenty times.
  void fiftyRefusedRequestsShareOneRefresh_data() {
    QTest::addColumn<int>("run");
    // The number only names the row. Qt Test runs init and cleanup around each row, so each run
    // starts with an empty journal.
    for (int run = 1; run <= 20; ++run) {
      QTest::addRow("run %d", run) << run;
    }
  }
  void fiftyRefusedRequestsShareOneRefresh() {
    StorageFixture f;
    GraphQLService service(f.storage());
    int expiredCalls = 0;
    service.setOnSessionExpired([&expiredCalls] { return countCall(&expiredCalls); });
    const QJsonObject session = m_backend.login();
    const QString oldAccess = session.value(QStringLiteral("accessToken")).toString();
    await(service.setToken(oldAccess, session.value(QStringLiteral("refreshToken")).toString()));
    // Expired on the backend only: the service goes on sending the old token and learns of it from
    // the refusals. The refresh token stays valid.
    m_backend.expireToken(oldAccess);
    m_backend.clearJournal();

    std::vector<std::shared_ptr<Outcome>> outcomes;
    // Nothing turns the event loop between these calls, so all fifty requests are started before
    // the first answer is handled.
    for (int i = 0; i < 50; ++i) {
      outcomes.push_back(run(&service, kGetMe));
    }
    // Fifty requests, a refresh and fifty resends under sanitizers on a loaded machine.
    QVERIFY(
        waitUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->done; }); },
                  std::chrono::seconds(60)));
    for (const auto& outcome : outcomes) {
      QCOMPARE(outcome->error, QString());
      QCOMPARE(outcome->data->value(QStringLiteral("me")).toObject().value(QStringLiteral("id")).toInt(), 1);
    }
    // One refresh serves all fifty, both the requests that waited for it and those refused after
    // it had finished.
    QCOMPARE(m_backend.journal(QStringLiteral("RefreshAccessToken")).size(), 1);
    const QJsonArray sent = m_backend.journal(QStringLiteral("GetMe"));
    QCOMPARE(sent.size(), 100);  // fifty refused, fifty resent
    int refused = 0;
    for (const QJsonValue& entry : sent) {
      // Fifty refusals among a hundred entries leave fifty accepted, so no resend was refused a
      // second time.
      refused += entry.toObject().contains(QStringLiteral("authFailure")) ? 1 : 0;
    }
    QCOMPARE(refused, 50);
    QCOMPARE(expiredCalls, 0);
    // The new token has been written to storage, not just used for the resends.
    QVERIFY(f.entries.value(QStringLiteral("accessToken")) != oldAccess);
    QVERIFY(!service.isSessionExpired());
  }

  void failedRefreshEndsSessionOnce() {
    StorageFixture f;
    GraphQLService service(f.storage());
    int expiredCalls = 0;
    service.setOnSessionExpired([&expiredCalls] { return countCall(&expiredCalls); });
    const QJsonObject session = m_backend.login();
    // A real access token beside a refresh token the backend does not know: requests are refused
    // once the first expires, and the refresh then fails too.
    await(service.setToken(session.value(QStringLiteral("accessToken")).toString(),
                           QStringLiteral("not-a-refresh-token")));
    // Saved so that the check below can show that the end of the session clears the user id along
    // with the tokens.
    await(f.storage().saveUserId(1));
    m_backend.expireUserTokens(QStringLiteral("owner@velto.test"));
    m_backend.clearJournal();

    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 50; ++i) {
      outcomes.push_back(run(&service, kGetMe));
    }
    // Fifty requests, a refresh and fifty resends under sanitizers on a loaded machine.
    QVERIFY(
        waitUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->done; }); },
                  std::chrono::seconds(60)));
    for (const auto& outcome : outcomes) {
      QCOMPARE(outcome->error, GraphQLService::kSessionExpiredMessage);
    }
    // Fifty requests fail, yet the callback runs once: the first failure sets the latch and the
    // others find it set.
    QCOMPARE(expiredCalls, 1);
    QVERIFY(service.isSessionExpired());
    QVERIFY(!f.entries.contains(QStringLiteral("accessToken")));
    QCOMPARE(await(f.storage().getUserId()), std::nullopt);
    // Each refused request waited for a refresh in flight or started one; none was resent.
    QCOMPARE(m_backend.journal(QStringLiteral("GetMe")).size(), 50);

    // A later log-in re-arms the latch: the next expiry runs the callback again.
    const QJsonObject again = m_backend.login();
    // The refresh token is again an unknown one, so the next refusal ends the session as well
    // instead of being repaired.
    await(service.setToken(again.value(QStringLiteral("accessToken")).toString(), QStringLiteral("still-not-valid")));
    QVERIFY(!service.isSessionExpired());
    m_backend.expireUserTokens(QStringLiteral("owner@velto.test"));
    const auto last = run(&service, kGetMe, false);
    QVERIFY(waitUntil([&] { return last->done; }));
    QCOMPARE(expiredCalls, 2);
  }

  // A client torn down under a pending request never resumes its caller, which belongs to the
  // closing application: not as the connection closes, nor when the request's time-out comes.
  void teardownNeverResumesTheCaller() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    StorageFixture f;
    auto service = std::make_unique<GraphQLService>(f.storage());
    // The delay keeps the request unanswered while the client is destroyed.
    m_backend.addFault({{QStringLiteral("operation"), QStringLiteral("GetMe")}, {QStringLiteral("delayMs"), 1500}});
    const auto outcome = run(service.get(), kGetMe);
    QVERIFY(waitUntil([&] { return !m_backend.journal(QStringLiteral("GetMe")).isEmpty(); }));
    service.reset();
    // Real time for the closing connection's signals and deferred deletions to be handled; a
    // wrongful resume would happen here.
    QTest::qWait(50);
    // The manager deleted the unanswered reply with the client; the request still ends there and
    // then (its time-out timer stopped) instead of staying suspended on the deleted reply.
    QCOMPARE(clock.activeTimerCount(), 0);
    // One second past the limit, so a timer that had survived the teardown would fire now.
    clock.advance(GraphQLService::kTimeout + std::chrono::seconds(1));
    QTest::qWait(50);
    QVERIFY(!outcome->done);
  }

  // The network layer sends a request again by itself when the connection drops before any answer.
  // A mutation the server may have applied is never sent twice: it fails, and the caller sees it.
  // A query may be sent again: it shows, on a client of its own, that the resend happens here.
  void droppedMutationIsNotResent() {
    StorageFixture f;
    DroppingServer server;
    // Set before either service is built, so both send to the dropping server.
    qputenv("VELTO_API_URL", server.url().toUtf8());

    GraphQLService queries(f.storage());
    const auto query = run(&queries, kGetMe);
    QVERIFY(waitUntil([&] { return query->done; }));
    QCOMPARE(query->error, GraphQLService::kNetworkMessage);
    QCOMPARE(server.bodies.size(), 2);  // sent, dropped, sent again by the network layer

    // The mutation's count must start from zero, without the query's two sends.
    server.bodies.clear();
    GraphQLService mutations(f.storage());
    auto mutation = std::make_shared<Outcome>();
    mutateInto(&mutations, QStringLiteral("mutation CreateThing { createThing { id } }"), mutation);
    QVERIFY(waitUntil([&] { return mutation->done; }));
    QCOMPARE(mutation->error, GraphQLService::kNetworkMessage);
    // Give a resend every chance to arrive before counting.
    QTest::qWait(200);
    QCOMPARE(server.bodies.size(), 1);
    // Shows that the one body is the mutation itself and not a late resend of the query.
    QVERIFY(server.bodies.first().contains("CreateThing"));
  }

  void billingRequestRefreshesThroughMain() {
    StorageFixture f;
    GraphQLService service(f.storage());
    const QJsonObject session = m_backend.login();
    await(service.setToken(session.value(QStringLiteral("accessToken")).toString(),
                           session.value(QStringLiteral("refreshToken")).toString()));
    // The rule refuses the first billing request only. The service then refreshes on main and
    // sends the query to billing again, which makes one refresh there and two billing entries.
    m_backend.addFault({{QStringLiteral("endpoint"), QStringLiteral("billing")},
                        {QStringLiteral("kind"), QStringLiteral("unauthorized:http401")}});
    m_backend.clearJournal();
    const auto outcome = run(&service, QStringLiteral("query BillingTypename { __typename }"), true);
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->error, QString());
    QCOMPARE(m_backend.journal(QStringLiteral("RefreshAccessToken"), QStringLiteral("main")).size(), 1);
    QCOMPARE(m_backend.journal(QStringLiteral("BillingTypename"), QStringLiteral("billing")).size(), 2);
  }

  void setTokenKeepsStoredRefreshToken() {
    StorageFixture f;
    GraphQLService service(f.storage());
    await(service.setToken(QStringLiteral("a1"), QStringLiteral("r1")));
    const int generation = service.clientGeneration();
    // Leaving out the refresh token means keep the stored one, so r1 survives while a1 gives way
    // to a2.
    await(service.setToken(QStringLiteral("a2")));
    QCOMPARE(f.entries.value(QStringLiteral("refreshToken")), QStringLiteral("r1"));
    QCOMPARE(f.entries.value(QStringLiteral("accessToken")), QStringLiteral("a2"));
    // One setToken call raises the generation by exactly one.
    QCOMPARE(service.clientGeneration(), generation + 1);
    // An explicit null access token is a log-out: it removes the refresh token too, though leaving
    // that argument out kept it a moment ago.
    await(service.setToken(std::nullopt));
    QVERIFY(f.entries.isEmpty());
  }

  // The stages build on each other: the anonymous upload must come before the log-in, and the span
  // counts at the end add up the failures of the stages before them.
  void upload() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    m_telemetry = std::make_unique<TelemetryService>();
    m_telemetry->initialize({QUrl(m_backend.tracesUrl()), QString()});
    TelemetryService::setInstance(m_telemetry.get());
    StorageFixture f;
    GraphQLService service(f.storage());
    // The folder's name holds a dot as well, so an extension cut at the path's first dot would not
    // be png.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/shop.images-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    {
      // The inner block closes the file, so its bytes are on disk before the upload reads them.
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      // The length is given outright: eight bytes of signature and ten digits make 18.
      file.write(QByteArray("\x89PNG\r\n\x1a\n0123456789", 18));
    }

    // Without a session the server refuses with a GraphQL error, which reaches the caller as is.
    const auto anonymous = runUpload(&service, path);
    QVERIFY(waitUntil([&] { return anonymous->done; }));
    QVERIFY(!anonymous->error.isEmpty());

    const QJsonObject session = m_backend.login();
    // Written to storage behind the service's back, so the next upload succeeds only if the
    // service takes the token from there.
    await(f.storage().saveTokens(session.value(QStringLiteral("accessToken")).toString(), std::nullopt));
    const auto ok = runUpload(&service, path);
    QVERIFY(waitUntil([&] { return ok->done; }));
    QCOMPARE(ok->error, QString());
    const QString url = ok->data->value(QStringLiteral("data"))
                            .toObject()
                            .value(QStringLiteral("uploadFile"))
                            .toObject()
                            .value(QStringLiteral("url"))
                            .toString();
    // The upload is declared as image/jpeg, yet the address must end in .png: the extension does
    // not follow the declared type.
    QVERIFY2(url.endsWith(QStringLiteral(".png")), qPrintable(url));
    // The refused anonymous upload is in the journal under the same name, so the last entry is the
    // one to read.
    const QJsonObject entry = m_backend.journal(QStringLiteral("UploadFile")).last().toObject();
    QCOMPARE(entry.value(QStringLiteral("path")).toString(), QStringLiteral("/user-service/"));
    // Part 0 of the form must be mapped to the file variable's path.
    QCOMPARE(
        entry.value(QStringLiteral("multipart")).toObject().value(QStringLiteral("0")).toArray().first().toString(),
        QStringLiteral("variables.file"));

    m_backend.addFault({{QStringLiteral("operation"), QStringLiteral("UploadFile")},
                        {QStringLiteral("kind"), QStringLiteral("http413")},
                        {QStringLiteral("message"), QStringLiteral("Too large")}});
    const auto tooLarge = runUpload(&service, path);
    QVERIFY(waitUntil([&] { return tooLarge->done; }));
    // The status alone: the reply's body ("413 Error ...") never reaches the user.
    QCOMPARE(tooLarge->error, QStringLiteral("Upload failed: 413"));

    m_backend.addFault({{QStringLiteral("operation"), QStringLiteral("UploadFile")},
                        {QStringLiteral("kind"), QStringLiteral("http401")}});
    // Storage holds no refresh token here, so the refusal goes straight to the caller and the
    // journal must show no refresh.
    const auto expired = runUpload(&service, path);
    QVERIFY(waitUntil([&] { return expired->done; }));
    QCOMPARE(expired->error, QStringLiteral("Upload failed: session expired. Please log in again."));
    QCOMPARE(m_backend.journal(QStringLiteral("RefreshAccessToken")).size(), 0);

    // The refused anonymous upload, the 413 and the 401: every upload failure is traced.
    QJsonArray spans = exportedSpans();
    QCOMPARE(countSpans(spans, QStringLiteral("graphql_error")), 3);
    QCOMPARE(spans.first()
                 .toObject()
                 .value(QStringLiteral("attributes"))
                 .toObject()
                 .value(QStringLiteral("graphql.operation"))
                 .toString(),
             kUpload);

    // A server that answers nothing for 30 s.
    m_backend.addFault(
        {{QStringLiteral("operation"), QStringLiteral("UploadFile")}, {QStringLiteral("delayMs"), 1500}});
    // Earlier uploads are still in the journal. Without this the wait below would pass at once,
    // and the clock would jump before the slow request had arrived.
    m_backend.clearJournal();
    const auto slow = runUpload(&service, path);
    QVERIFY(waitUntil([&] { return !m_backend.journal(QStringLiteral("UploadFile")).isEmpty(); }));
    clock.advance(GraphQLService::kTimeout);
    QVERIFY(waitUntil([&] { return slow->done; }));
    QCOMPARE(slow->error, GraphQLService::kTimeoutMessage);

    exportedSpans();
    // The collector keeps its spans until the next init, so the time-out brings the three from
    // before to four. The wait allows for the last one arriving late.
    QVERIFY(waitUntil([&] { return countSpans(m_backend.traces(), QStringLiteral("graphql_error")) == 4; }));
  }
};

VELTO_TEST_CLASS(GraphQLServiceTest);
#include "graphql_service_test.moc"
