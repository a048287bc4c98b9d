#include "core/network/graphql_service.h"
#include "core/services/error_handler_guards.h"
#include "core/services/telemetry_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/detach.h"
#include "core/utils/graphql_exceptions.h"
#include "core/utils/redact.h"
#include "repositories/order_repo/order_repo.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"
#include "widgets/custom_error_widget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace velto;
using velto::test::BackendLauncher;
using velto::test::FakeClock;
using velto::test::StorageFixture;
using velto::test::waitUntil;

namespace {
QCoro::Task<> failLater() {
  co_await Clock::current().sleep(std::chrono::milliseconds(10));
  throw AppException(QStringLiteral("lost in the background"));
}

QJsonObject spanNamed(const QJsonArray& spans, const QString& name) {
  for (const QJsonValue& span : spans) {
    if (span.toObject().value(QStringLiteral("name")).toString() == name) {
      return span.toObject();
    }
  }
  return {};
}
}  // namespace

class TelemetryTest : public QObject {
  Q_OBJECT

  BackendLauncher m_backend;

  int tracePosts() { return m_backend.journal(QString(), QStringLiteral("traces")).size(); }

 private Q_SLOTS:
  void initTestCase() {
    VELTO_REQUIRE_BACKEND();
    QVERIFY2(m_backend.start(), qPrintable(m_backend.errorString()));
  }
  void cleanupTestCase() { m_backend.stop(); }
  void init() {
    m_backend.clearFaults();
    m_backend.clearJournal();
    m_backend.clearTraces();
    m_backend.setSettings({{QStringLiteral("tracesKey"), QJsonValue::Null}});
  }
  void cleanup() { TelemetryService::setInstance(nullptr); }

  // Spans are batched every 5 s and decoded by the collector as OTLP.
  void reportsAreExportedEveryFiveSeconds() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    const QString key = QStringLiteral("0b5e2f7a-3c1d-4e8f-9a6b-7c2d1e0f3a4b");
    m_backend.setSettings({{QStringLiteral("tracesKey"), key}});
    TelemetryService telemetry;
    telemetry.reportError(AppException(QStringLiteral("before set-up")));  // dropped, no throw
    QCOMPARE(telemetry.queuedSpanCount(), 0);
    telemetry.initialize({QUrl(m_backend.tracesUrl()), key});

    telemetry.reportError(AppException(QStringLiteral("Export failed")), QStringLiteral("#0 main"),
                          QStringLiteral("bulk_export"));
    telemetry.reportError(std::make_exception_ptr(std::runtime_error("boom with Bearer eyJhbGciOi.eyJzdWIiOjF9.c2ln")));
    const GraphQLError notFound{QStringLiteral("Branch not found"),
                                {{QStringLiteral("code"), QStringLiteral("NOT_FOUND")}}};
    telemetry.reportGraphQLError(QStringLiteral("GetOrders"),
                                 std::make_exception_ptr(OperationException({notFound}, nullptr)), QString());
    QCOMPARE(telemetry.queuedSpanCount(), 3);
    clock.advance(std::chrono::milliseconds(4900));
    QCOMPARE(tracePosts(), 0);
    clock.advance(std::chrono::milliseconds(100));
    QVERIFY(waitUntil([&] { return m_backend.traces().size() == 3; }));
    QCOMPARE(tracePosts(), 1);

    const QJsonArray spans = m_backend.traces();
    const QJsonObject bulk = spanNamed(spans, QStringLiteral("bulk_export"));
    const QJsonObject attributes = bulk.value(QStringLiteral("attributes")).toObject();
    QCOMPARE(attributes.size(), 3);
    QCOMPARE(attributes.value(QStringLiteral("error.type")).toString(), QStringLiteral("velto::AppException"));
    QCOMPARE(attributes.value(QStringLiteral("error.kind")).toString(), QStringLiteral("app"));
    QCOMPARE(attributes.value(QStringLiteral("error.context")).toString(), QStringLiteral("bulk_export"));
    QCOMPARE(bulk.value(QStringLiteral("status")).toObject().value(QStringLiteral("code")).toInt(), 2);
    const QJsonObject event = bulk.value(QStringLiteral("events")).toArray().first().toObject();
    QCOMPARE(event.value(QStringLiteral("name")).toString(), QStringLiteral("exception"));
    QCOMPARE(event.value(QStringLiteral("attributes")).toObject().value(QStringLiteral("exception.escaped")).toBool(),
             true);
    QCOMPARE(
        event.value(QStringLiteral("attributes")).toObject().value(QStringLiteral("exception.stacktrace")).toString(),
        QStringLiteral("#0 main"));
    QCOMPARE(bulk.value(QStringLiteral("startTimeUnixNano")), bulk.value(QStringLiteral("endTimeUnixNano")));
    QCOMPARE(bulk.value(QStringLiteral("scope")).toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("velto business desktop app"));
    QCOMPARE(
        bulk.value(QStringLiteral("resource")).toObject().value(QStringLiteral("deployment.environment")).toString(),
        QStringLiteral("prod"));

    // No message text: neither the failure's words nor the token in them.
    const QJsonObject unhandled = spanNamed(spans, QStringLiteral("unhandled_error"));
    QCOMPARE(unhandled.value(QStringLiteral("attributes")).toObject(),
             (QJsonObject{{QStringLiteral("error.type"), QStringLiteral("std::runtime_error")},
                          {QStringLiteral("error.kind"), QStringLiteral("other")}}));
    QVERIFY(!QJsonDocument(unhandled).toJson().contains("boom"));

    const QJsonObject graphql = spanNamed(spans, QStringLiteral("graphql_error"));
    QCOMPARE(graphql.value(QStringLiteral("attributes")).toObject(),
             (QJsonObject{{QStringLiteral("graphql.operation"), QStringLiteral("GetOrders")},
                          {QStringLiteral("error.type"), QStringLiteral("velto::OperationException")},
                          {QStringLiteral("error.kind"), QStringLiteral("graphql")},
                          {QStringLiteral("error.code"), QStringLiteral("NOT_FOUND")}}));
    QVERIFY(!QJsonDocument(graphql).toJson().contains("Branch not found"));
  }

  void retryRule_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("posts");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("503 twice then 200") << QStringLiteral("http503") << 2 << 3 << true;
    QTest::newRow("429 always: three attempts") << QStringLiteral("http429") << 5 << 3 << false;
    QTest::newRow("400 dropped at once") << QStringLiteral("http400") << 1 << 1 << false;
  }
  void retryRule() {
    QFETCH(QString, kind);
    QFETCH(int, failures);
    QFETCH(int, posts);
    QFETCH(bool, delivered);
    FakeClock clock;
    FakeClock::Scope scope(clock);
    TelemetryService telemetry;
    telemetry.initialize({QUrl(m_backend.tracesUrl()), QString()});
    m_backend.addFault({{QStringLiteral("endpoint"), QStringLiteral("traces")},
                        {QStringLiteral("kind"), kind},
                        {QStringLiteral("failNext"), failures}});
    QSignalSpy finished(&telemetry, &TelemetryService::batchFinished);
    telemetry.reportUnknownError(QString());
    velto::detach(telemetry.exportNow());
    // Back-offs of 200-400 ms, then 400-800 ms, pass on the test clock while the answers come in.
    for (int i = 0; i < 60 && finished.isEmpty(); ++i) {
      waitUntil([&] { return !finished.isEmpty(); }, std::chrono::milliseconds(50));
      clock.advance(std::chrono::milliseconds(100));
    }
    QVERIFY(waitUntil([&] { return !finished.isEmpty(); }));
    QCOMPARE(finished.first().at(1).toBool(), delivered);
    QCOMPARE(tracePosts(), posts);
    QCOMPARE(m_backend.traces().size(), delivered ? 1 : 0);
    m_backend.clearFaults();
  }

  // A payment the server refuses with a message that echoes what was sent (a phone number, a
  // password-shaped value): the span keeps the operation, the kind and the code, none of the text.
  void refusedPaymentReportsNoServerText() {
    TelemetryService telemetry;
    telemetry.initialize({QUrl(m_backend.tracesUrl()), QString()});
    TelemetryService::setInstance(&telemetry);
    m_backend.applyToEnvironment();
    struct Restore {
      ~Restore() { BackendLauncher::clearEnvironment(); }
    } restore;
    StorageFixture fixture;
    GraphQLService service(fixture.storage());
    const QJsonObject session = m_backend.login();
    velto::test::await(service.setToken(session.value(QStringLiteral("accessToken")).toString(),
                                        session.value(QStringLiteral("refreshToken")).toString()));
    const QString phone = QStringLiteral("9841777001");
    const QString password = QStringLiteral("hunter2-Velto");
    m_backend.addFault({{QStringLiteral("operation"), QStringLiteral("AddPayment")},
                        {QStringLiteral("kind"), QStringLiteral("graphqlError")},
                        {QStringLiteral("code"), QStringLiteral("BAD_USER_INPUT")},
                        {QStringLiteral("message"),
                         QStringLiteral("Unknown payment method bitcoin %1; staffPassword=%2").arg(phone, password)}});
    const QJsonObject variables{
        {QStringLiteral("orderId"), 1},
        {QStringLiteral("input"), QJsonObject{{QStringLiteral("method"), QStringLiteral("bitcoin ") + phone},
                                              {QStringLiteral("amount"), 100},
                                              {QStringLiteral("remarks"), QStringLiteral("password: ") + password}}}};
    bool refused = false;
    try {
      velto::test::await(service.mutate(OrderRepo::kAddPaymentDocument, variables));
    } catch (const std::exception&) {
      refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(telemetry.queuedSpanCount(), 1);
    velto::detach(telemetry.exportNow());
    QVERIFY(waitUntil([&] { return m_backend.traces().size() == 1; }));
    const QJsonObject span = m_backend.traces().first().toObject();
    const QByteArray sent = QJsonDocument(span).toJson();
    for (const QString& personal : {phone, password, QStringLiteral("bitcoin"), QStringLiteral("Unknown payment")}) {
      QVERIFY2(!sent.contains(personal.toUtf8()), qPrintable(QString::fromUtf8(sent)));
    }
    QCOMPARE(span.value(QStringLiteral("name")).toString(), QStringLiteral("graphql_error"));
    const QJsonObject attributes = span.value(QStringLiteral("attributes")).toObject();
    QCOMPARE(attributes.value(QStringLiteral("graphql.operation")).toString(), QStringLiteral("AddPayment"));
    QCOMPARE(attributes.value(QStringLiteral("error.kind")).toString(), QStringLiteral("graphql"));
    QCOMPARE(attributes.value(QStringLiteral("error.code")).toString(), QStringLiteral("BAD_USER_INPUT"));
  }

  // What reaches the developer log passes through the redaction: credential fields of every
  // spelling, whole quoted values, one-time codes; other text stays.
  void redaction_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("redacted");
    QTest::newRow("camel-case names")
        << QStringLiteral("{\"newPassword\": \"a1\", \"confirmPassword\":\"b2\", \"oldPassword\":\"c3\"}")
        << QStringLiteral("{\"newPassword\": [redacted], \"confirmPassword\":[redacted], \"oldPassword\":[redacted]}");
    QTest::newRow("one-time codes") << QStringLiteral("{\"otp\": \"123456\", \"code\":\"654321\"}")
                                    << QStringLiteral("{\"otp\": [redacted], \"code\":[redacted]}");
    QTest::newRow("form pair inside a name")
        << QStringLiteral("staffPassword=hunter2&branch=1") << QStringLiteral("staffPassword=[redacted]&branch=1");
    QTest::newRow("quoted value with a space")
        << QStringLiteral("\"password\": \"two words\"") << QStringLiteral("\"password\": [redacted]");
    QTest::newRow("escaped quote inside a value")
        << QStringLiteral("{\"password\":\"a\\\"b c\"}") << QStringLiteral("{\"password\":[redacted]}");
    QTest::newRow("JSON inside a JSON string")
        << QStringLiteral("body: \"{\\\"password\\\":\\\"s3cret word\\\",\\\"x\\\":1}\"")
        << QStringLiteral("body: \"{\\\"password\\\":[redacted],\\\"x\\\":1}\"");
    QTest::newRow("GraphQL argument") << QStringLiteral("login(input: {email: \"a@b.c\", password: \"p w\"})")
                                      << QStringLiteral("login(input: {email: \"a@b.c\", password: [redacted]})");
    QTest::newRow("tokens") << QStringLiteral("accessToken=abc.def refresh_token: xyz")
                            << QStringLiteral("accessToken=[redacted] refresh_token: [redacted]");
    QTest::newRow("bearer and JWT") << QStringLiteral("Bearer abc123 eyJhbGciOi.eyJzdWIiOjF9.c2ln")
                                    << QStringLiteral("Bearer [redacted] [redacted]");
    QTest::newRow("already redacted stays")
        << QStringLiteral("\"password\": \"[redacted]\"") << QStringLiteral("\"password\": \"[redacted]\"");
    QTest::newRow("plain text untouched") << QStringLiteral("passwords must differ; code review at 10")
                                          << QStringLiteral("passwords must differ; code review at 10");
  }
  void redaction() {
    QFETCH(QString, text);
    QFETCH(QString, redacted);
    QCOMPARE(redactSecrets(text), redacted);
  }

  // A failure escaping a detached task after start-up: one "unhandled_error" span, nothing on screen.
  void detachedFailureIsReported() {
    TelemetryService telemetry;
    telemetry.initialize({QUrl(m_backend.tracesUrl()), QString()});
    TelemetryService::setInstance(&telemetry);
    installErrorGuards();
    velto::detach(failLater(), QStringLiteral("OrderBloc.add"));
    QVERIFY(waitUntil([&] { return telemetry.queuedSpanCount() == 1; }));
    velto::detach(telemetry.exportNow());
    QVERIFY(waitUntil([&] { return m_backend.traces().size() == 1; }));
    const QJsonObject span = m_backend.traces().first().toObject();
    QCOMPARE(span.value(QStringLiteral("name")).toString(), QStringLiteral("unhandled_error"));
  }

  // A view whose build throws is replaced, in its own place only, by the error view.
  void failedBuildShowsErrorView() {
    TelemetryService telemetry;
    telemetry.initialize({QUrl(m_backend.tracesUrl()), QString()});
    TelemetryService::setInstance(&telemetry);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* header = new QLabel(QStringLiteral("header"), &window);
    layout->addWidget(header);
    QWidget* screen = buildGuarded([]() -> QWidget* { throw std::invalid_argument("missing order argument"); },
                                   QStringLiteral("OrderDetailsScreen"), &window);
    layout->addWidget(screen);
    auto* error = qobject_cast<CustomErrorWidget*>(screen);
    QVERIFY(error);
    QCOMPARE(error->parentWidget(), &window);
    QCOMPARE(header->parentWidget(), &window);
    QVERIFY(error->findChild<QLabel*>(QStringLiteral("errorTitle"))->text() == CustomErrorWidget::kTitle);
    QSignalSpy navigation(error, &CustomErrorWidget::navigationRequested);
    QString opened;
    CustomErrorWidget::setNavigator([&opened](const QString& path) { opened = path; });
    QTest::mouseClick(error->dashboardButton(), Qt::LeftButton);
    CustomErrorWidget::setNavigator(nullptr);
    QCOMPARE(opened, QStringLiteral("/orders"));
    QCOMPARE(navigation.size(), 1);
    QCOMPARE(telemetry.queuedSpanCount(), 1);
    velto::detach(telemetry.exportNow());
    QVERIFY(waitUntil([&] { return m_backend.traces().size() == 1; }));
    QCOMPARE(m_backend.traces().first().toObject().value(QStringLiteral("name")).toString(),
             QStringLiteral("OrderDetailsScreen"));

    // A build that succeeds gives the view itself.
    QWidget* fine = buildGuarded([] { return new QLabel(QStringLiteral("ok")); }, QStringLiteral("Fine"), &window);
    QVERIFY(qobject_cast<QLabel*>(fine));
  }

  void guardedHandlerSwallowsAndReports() {
    TelemetryService telemetry;
    telemetry.initialize({QUrl(m_backend.tracesUrl()), QString()});
    TelemetryService::setInstance(&telemetry);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("error in PrinterSheet.onClicked")));
    guardEventHandler(QStringLiteral("PrinterSheet.onClicked"), [] { throw std::runtime_error("no printer"); });
    QCOMPARE(telemetry.queuedSpanCount(), 1);
  }
};

VELTO_TEST_CLASS(TelemetryTest);
#include "telemetry_test.moc"
