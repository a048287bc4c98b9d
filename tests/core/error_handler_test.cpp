#include "core/utils/error_handler.h"
#include "core/database/table_spec.h"
#include "core/network/execute_with_timeout.h"
#include "core/network/graphql_service.h"
#include "core/services/escpos/printer_transport.h"
#include "core/services/telemetry_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/graphql_exceptions.h"
#include "engine/messenger.h"
#include "support/test_registry.h"

#include <SQLiteCpp/Exception.h>
#include <QTest>

#include <functional>

using namespace velto;

Q_DECLARE_METATYPE(std::function<std::exception_ptr()>)

namespace {
using Maker = std::function<std::exception_ptr()>;

template <typename E, typename... Args>
Maker make(Args... args) {
  return [=] { return std::make_exception_ptr(E(args...)); };
}

Maker operation(QList<GraphQLError> errors, std::shared_ptr<const LinkException> link) {
  return [=] { return std::make_exception_ptr(OperationException(errors, link)); };
}

GraphQLError gqlError(const QString& message, const QJsonObject& extensions = {}) { return {message, extensions}; }

QString messageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QStringLiteral("<passed on> ") + QString::fromUtf8(e.what());
  }
}
}  // namespace

class ErrorHandlerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void formatError_data() {
    QTest::addColumn<Maker>("error");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("expected");
    const QString fallback = QStringLiteral("Failed to load orders");
    QTest::newRow("plain message passes")
        << make<AppException>(QStringLiteral("Branch not found")) << fallback << QStringLiteral("Branch not found");
    QTest::newRow("fixed sentence passes") << make<AppException>(GraphQLService::kInvalidResponseMessage) << fallback
                                           << GraphQLService::kInvalidResponseMessage;
    QTest::newRow("75 characters pass") << make<AppException>(QString(75, QLatin1Char('a'))) << fallback
                                        << QString(75, QLatin1Char('a'));
    QTest::newRow("76 characters fall back")
        << make<AppException>(QString(76, QLatin1Char('a'))) << fallback << fallback;
    QTest::newRow("colon falls back") << make<AppException>(QStringLiteral("Upload failed: 413 - too big")) << fallback
                                      << fallback;
    QTest::newRow("null without custom") << make<AppException>(QStringLiteral("value was null")) << QString()
                                         << QStringLiteral("Oops something went wrong!");
    QTest::newRow("technical word") << make<std::runtime_error>("type 'int' is not a subtype of 'String'") << fallback
                                    << fallback;
    QTest::newRow("empty message") << make<AppException>(QString()) << fallback << fallback;
    QTest::newRow("operation failure gives first message unchecked")
        << operation({gqlError(QStringLiteral("Invalid: the order is closed"))}, nullptr) << fallback
        << QStringLiteral("Invalid: the order is closed");
    QTest::newRow("operation failure with link only")
        << operation({},
                     std::make_shared<NetworkException>(NetworkException::Transport::Socket, QStringLiteral("refused")))
        << fallback << QStringLiteral("Network error: Please check your connection.");
  }
  void formatError() {
    QFETCH(Maker, error);
    QFETCH(QString, custom);
    QFETCH(QString, expected);
    QCOMPARE(ErrorHandler::formatError(error(), custom), expected);
  }

  // A printer failure is worded by its cause; any other failure shows its own text when short.
  void formatPrinterError_data() {
    QTest::addColumn<Maker>("error");
    QTest::addColumn<QString>("expected");
    using Cause = PrinterError::Cause;
    const QString connect = QStringLiteral("Cannot connect to the printer. Is it turned on and in range?");
    // The causes' own texts say something else on purpose: only the cause decides.
    QTest::newRow("unreachable") << make<PrinterError>(Cause::Unreachable, QStringLiteral("Paper end")) << connect;
    QTest::newRow("connect time-out") << make<PrinterError>(Cause::ConnectTimeout,
                                                            QStringLiteral("Printer connection timeout"))
                                      << connect;
    QTest::newRow("write time-out") << make<PrinterError>(Cause::WriteTimeout, QStringLiteral("not found"))
                                    << QStringLiteral("Printer connection timed out. Please try again.");
    QTest::newRow("permission") << make<PrinterError>(Cause::Permission, QStringLiteral("offline"))
                                << QStringLiteral("Please grant the necessary permissions to access the printer.");
    QTest::newRow("rejected job shows its reason")
        << make<PrinterError>(Cause::Rejected, QStringLiteral("Printer not found"))
        << QStringLiteral("Printer not found");
    QTest::newRow("other failure with printer words")
        << make<std::runtime_error>("connection timeout") << QStringLiteral("connection timeout");
    QTest::newRow("marker removed") << make<AppException>(QStringLiteral("  Head too hot"))
                                    << QStringLiteral("Head too hot");
    QTest::newRow("100 characters") << make<PrinterError>(Cause::Rejected, QString(100, QLatin1Char('x')))
                                    << QString(100, QLatin1Char('x'));
    QTest::newRow("101 characters") << make<PrinterError>(Cause::Rejected, QString(101, QLatin1Char('x')))
                                    << QStringLiteral("An unknown printer error occurred.");
  }
  void formatPrinterError() {
    QFETCH(Maker, error);
    QFETCH(QString, expected);
    QCOMPARE(ErrorHandler::formatPrinterError(error()), expected);
  }

  // The kind and code of each layer's failures come from their types, whatever their text says.
  void classify_data() {
    QTest::addColumn<Maker>("error");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    using Transport = NetworkException::Transport;
    auto link = [](auto exception) { return operation({}, std::make_shared<decltype(exception)>(exception)); };
    QTest::newRow("socket") << link(NetworkException(Transport::Socket, QStringLiteral("refused")))
                            << int(ErrorKind::Network) << QStringLiteral("socket");
    QTest::newRow("closed") << make<NetworkException>(Transport::ConnectionClosed, QString()) << int(ErrorKind::Network)
                            << QStringLiteral("closed");
    QTest::newRow("time-out") << make<TimeoutException>(std::chrono::milliseconds(5000)) << int(ErrorKind::Timeout)
                              << QStringLiteral("5000");
    QTest::newRow("not JSON") << link(ResponseFormatException(502, QStringLiteral("SocketException")))
                              << int(ErrorKind::Response) << QStringLiteral("502");
    QTest::newRow("401 status") << link(ServerException(401, std::nullopt)) << int(ErrorKind::Session)
                                << QStringLiteral("401");
    QTest::newRow("503 status") << link(ServerException(503, std::nullopt)) << int(ErrorKind::Server)
                                << QStringLiteral("503");
    QTest::newRow("session code") << operation(
                                         {gqlError(QStringLiteral("Access denied"),
                                                   {{QStringLiteral("code"), QStringLiteral("UNAUTHENTICATED")}})},
                                         nullptr)
                                  << int(ErrorKind::Session) << QStringLiteral("UNAUTHENTICATED");
    QTest::newRow("unauthenticated in message")
        << operation({gqlError(QStringLiteral("User is Unauthenticated"))}, nullptr) << int(ErrorKind::Session)
        << QStringLiteral("UNAUTHENTICATED");
    QTest::newRow("named failure")
        << operation({gqlError(QStringLiteral("ErrBillAlreadyExists: this order already has a bill"))}, nullptr)
        << int(ErrorKind::Server) << error_code::kBillAlreadyExists;
    QTest::newRow("branch not found") << operation({gqlError(QStringLiteral("Billing BRANCH not found"))}, nullptr)
                                      << int(ErrorKind::Server) << error_code::kBranchNotFound;
    QTest::newRow("no profile") << operation(
                                       {gqlError(QStringLiteral("No BranchBillingProfile found for this branch"))},
                                       nullptr)
                                << int(ErrorKind::Server) << error_code::kNotFound;
    QTest::newRow("server code") << operation({gqlError(QStringLiteral("Bad input"),
                                                        {{QStringLiteral("code"), QStringLiteral("BAD_USER_INPUT")}})},
                                              nullptr)
                                 << int(ErrorKind::Server) << QStringLiteral("BAD_USER_INPUT");
    QTest::newRow("worded network failure keeps its kind")
        << make<AppException>(GraphQLService::kNetworkMessage, ErrorClass{ErrorKind::Network, QStringLiteral("socket")})
        << int(ErrorKind::Network) << QStringLiteral("socket");
    QTest::newRow("store row") << make<db::InvalidDataError>(QStringLiteral("Sorry, bad row")) << int(ErrorKind::Store)
                               << QStringLiteral("invalid-data");
    QTest::newRow("SQLite") << make<SQLite::Exception>("database is locked", 5) << int(ErrorKind::Store)
                            << QStringLiteral("5");
    QTest::newRow("printer") << make<PrinterError>(PrinterError::Cause::WriteTimeout, QStringLiteral("x"))
                             << int(ErrorKind::Printer) << error_code::kPrinterWriteTimeout;
    QTest::newRow("plugin") << make<engine::ChannelError>(QStringLiteral("unavailable"), QStringLiteral("gone"))
                            << int(ErrorKind::Channel) << QStringLiteral("unavailable");
    QTest::newRow("text says nothing") << make<std::runtime_error>("SocketException: Connection refused")
                                       << int(ErrorKind::Unknown) << QString();
  }
  void classify() {
    QFETCH(Maker, error);
    QFETCH(int, kind);
    QFETCH(QString, code);
    const ErrorClass got = classifyError(error());
    QCOMPARE(int(got.kind), kind);
    QCOMPARE(got.code, code);
  }

  void operationName_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");
    QTest::newRow("query") << QStringLiteral("query GetOrders($branchId: Int!) { orders }")
                           << QStringLiteral("GetOrders");
    QTest::newRow("mutation after fragment")
        << QStringLiteral("fragment F on User { id }\nmutation  CreateBill_2 { x }") << QStringLiteral("CreateBill_2");
    QTest::newRow("anonymous") << QStringLiteral("{ me { id } }") << QStringLiteral("Unknown");
    QTest::newRow("subscription") << QStringLiteral("subscription UserUpdate { x }") << QStringLiteral("Unknown");
    QTest::newRow("case-sensitive") << QStringLiteral("Query GetMe { me }") << QStringLiteral("Unknown");
  }
  void operationName() {
    QFETCH(QString, document);
    QFETCH(QString, expected);
    QCOMPARE(GraphQLService::extractOperationName(document), expected);
  }

  // A failure handled by a fallback is logged with its type and its text, never with a secret.
  void forLog() {
    const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJlX3NpZ25hdHVyZQ");
    const QString logged = ErrorHandler::forLog(AppException(QStringLiteral("refresh refused for Bearer ") + token));
    QVERIFY2(logged.startsWith(QLatin1String("velto::AppException: Exception: refresh refused for")),
             qPrintable(logged));
    QVERIFY2(!logged.contains(token) && logged.contains(QLatin1String("[redacted]")), qPrintable(logged));
    QCOMPARE(ErrorHandler::forLog(SQLite::Exception("database is locked", 5)),
             QStringLiteral("SQLite::Exception: database is locked"));
  }

  // Every kind of failure of a query or mutation and the sentence its caller receives.
  void requestFailureSentence_data() {
    QTest::addColumn<Maker>("failure");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reported");
    using Transport = NetworkException::Transport;
    auto link = [](auto exception) { return operation({}, std::make_shared<decltype(exception)>(exception)); };
    QTest::newRow("time-out") << make<TimeoutException>(std::chrono::milliseconds(30000))
                              << GraphQLService::kTimeoutMessage << true;
    QTest::newRow("refused") << link(NetworkException(Transport::Socket, QStringLiteral("Connection refused")))
                             << GraphQLService::kNetworkMessage << false;
    QTest::newRow("handshake") << link(NetworkException(Transport::Handshake, QStringLiteral("bad cert")))
                               << GraphQLService::kNetworkMessage << false;
    QTest::newRow("closed") << link(NetworkException(Transport::ConnectionClosed, QString()))
                            << GraphQLService::kNetworkMessage << false;
    QTest::newRow("unauthorized message") << operation({gqlError(QStringLiteral("UNAUTHORIZED access"))}, nullptr)
                                          << GraphQLService::kSessionExpiredMessage << true;
    QTest::newRow("401 in message") << operation({gqlError(QStringLiteral("HTTP 401"))}, nullptr)
                                    << GraphQLService::kSessionExpiredMessage << true;
    QTest::newRow("server message") << operation({gqlError(QStringLiteral("Branch not found"))}, nullptr)
                                    << QStringLiteral("Branch not found") << true;
    QTest::newRow("neither errors nor link")
        << operation({}, nullptr) << QStringLiteral("OperationException(linkException: null, graphqlErrors: [])")
        << true;
    QTest::newRow("not JSON") << link(ResponseFormatException(502, QStringLiteral("illegal value")))
                              << GraphQLService::kInvalidResponseMessage << true;
    QTest::newRow("server failure with errors")
        << link(ServerException(400, GraphQLResponse{std::nullopt, {gqlError(QStringLiteral("Bad input"))}}))
        << QStringLiteral("Bad input") << true;
    QTest::newRow("server failure without errors")
        << link(ServerException(503, GraphQLResponse{})) << GraphQLService::kServerUnreachableMessage << true;
    QTest::newRow("programming error") << make<std::logic_error>("bad cast") << GraphQLService::kConnectionFailedMessage
                                       << true;
    QTest::newRow("channel failure passes unchanged")
        << make<engine::ChannelError>(QStringLiteral("error"), QStringLiteral("keychain locked"))
        << QStringLiteral("<passed on> keychain locked") << true;
  }
  void requestFailureSentence() {
    QFETCH(Maker, failure);
    QFETCH(QString, expected);
    QFETCH(bool, reported);
    TelemetryService telemetry;
    telemetry.initialize({QUrl(QStringLiteral("http://127.0.0.1:9/v1/traces")), QString()});
    TelemetryService::setInstance(&telemetry);
    const std::exception_ptr mapped =
        GraphQLService::mapRequestError(failure(), QStringLiteral("query GetOrders { x }"), QString());
    TelemetryService::setInstance(nullptr);
    QCOMPARE(messageOf(mapped), expected);
    QCOMPARE(telemetry.queuedSpanCount(), reported ? 1 : 0);
  }

  void otherLinkFailureGivesConnectionError() {
    struct OtherLink : LinkException {
      OtherLink() : LinkException(QStringLiteral("RequestEncodingError: cannot encode the variables")) {}
      std::shared_ptr<const LinkException> clone() const override { return std::make_shared<OtherLink>(*this); }
    };
    QCOMPARE(GraphQLService::extractErrorMessage(OperationException({}, std::make_shared<OtherLink>())),
             GraphQLService::kConnectionErrorMessage);
  }

  void interpretResponse_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("data") << 200 << QByteArray(R"({"data":{"me":{"id":1}}})") << QStringLiteral("ok");
    QTest::newRow("errors with partial data")
        << 200 << QByteArray(R"({"data":{"a":1},"errors":[{"message":"x"}]})") << QStringLiteral("ok");
    QTest::newRow("html page") << 502 << QByteArray("<html>Bad Gateway</html>") << QStringLiteral("format");
    QTest::newRow("json array") << 200 << QByteArray("[1,2]") << QStringLiteral("format");
    QTest::newRow("unsuccessful status") << 404 << QByteArray(R"({"statusCode":404})") << QStringLiteral("server");
    QTest::newRow("neither data nor errors") << 200 << QByteArray(R"({"data":null})") << QStringLiteral("server");
    QTest::newRow("400 with errors") << 400 << QByteArray(R"({"errors":[{"message":"blocked"}]})")
                                     << QStringLiteral("server");
  }
  void interpretResponse() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QString got = QStringLiteral("ok");
    try {
      GraphQLService::interpretResponse(status, body);
    } catch (const ResponseFormatException& e) {
      got = QStringLiteral("format");
      QVERIFY(e.description().contains(QStringLiteral("FormatException")));
    } catch (const ServerException& e) {
      got = QStringLiteral("server");
      QCOMPARE(e.statusCode(), status);
    }
    QCOMPARE(got, outcome);
  }

  void uploadNaming_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("png") << QStringLiteral("/tmp/shop/logo.png") << QStringLiteral("png");
    QTest::newRow("upper case") << QStringLiteral("C:/Users/x/Photo.JPG") << QStringLiteral("jpg");
    QTest::newRow("dot in folder only") << QStringLiteral("/home/a.b/photo") << QStringLiteral("jpeg");
    QTest::newRow("folder dot with slash name") << QStringLiteral("/srv/img.d/../evil") << QStringLiteral("jpeg");
    QTest::newRow("too long") << QStringLiteral("/tmp/file.verylongext") << QStringLiteral("jpeg");
    QTest::newRow("not alphanumeric") << QStringLiteral("/tmp/file.p-g") << QStringLiteral("jpeg");
    QTest::newRow("non-ASCII letters") << QStringLiteral("/tmp/file.ज्प") << QStringLiteral("jpeg");
    QTest::newRow("trailing dot") << QStringLiteral("/tmp/file.") << QStringLiteral("jpeg");
    QTest::newRow("webp") << QStringLiteral("relative/dir/image.webp") << QStringLiteral("webp");
  }
  void uploadNaming() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(GraphQLService::uploadFileExtension(path), extension);
  }

  void uploadUrlDropsEndpointPath() {
    const QString base = QStringLiteral("http://127.0.0.1:4000/graphql");
    QCOMPARE(GraphQLService::uploadUrl(base, QStringLiteral("user-service/")).toString(),
             QStringLiteral("http://127.0.0.1:4000/user-service/"));
    QCOMPARE(GraphQLService::uploadUrl(base, QStringLiteral("/product-service/")),
             GraphQLService::uploadUrl(base, QStringLiteral("product-service/")));
  }
};

VELTO_TEST_CLASS(ErrorHandlerTest);
#include "error_handler_test.moc"
