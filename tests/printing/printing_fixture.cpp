/*
 * Provides the surroundings of a print test: TCP printers on loopback, a test backend with a
 * signed-in session, and the storage, services, window and router built on it. FakePrinter
 * receives through the Qt event loop, so its counters move only while a test pumps events;
 * StalledPrinter leaves everything to the kernel. setUp has to succeed before printing() or
 * context() is called, because both dereference objects that it creates.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

#include "printing_fixture.h"

#include "core/services/escpos/printer_transport.h"
#include "support/await.h"
#include "support/printer_status.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velto::test {

// A failed listen leaves the object alive but not listening, so callers that ask for a fixed port
// check isListening().
FakePrinter::FakePrinter(const QHostAddress& address, quint16 port, bool answersStatus)
    : m_answersStatus(answersStatus) {
  if (!m_server.listen(address, port)) {
    return;
  }
  QObject::connect(&m_server, &QTcpServer::newConnection, [this, answersStatus] {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
      ++connections;
      // Both handlers share the buffer and the status state, so one connection's job stays whole
      // over several reads and apart from other connections.
      auto job = std::make_shared<QByteArray>();
      auto status = answersStatus ? std::make_shared<StatusAnswer>() : nullptr;
      const auto take = [socket, status](QByteArray chunk) { return status ? status->take(socket, chunk) : chunk; };
      QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, job, take] {
        const QByteArray bytes = take(socket->readAll());
        received += bytes;
        *job += bytes;
      });
      QObject::connect(socket, &QTcpSocket::disconnected, [this, socket, job, take] {
        // Takes what is still buffered at the close. The job is stored before closed goes up, so
        // after waitForClosed(n) the entry jobs.at(n - 1) exists.
        const QByteArray bytes = take(socket->readAll());
        received += bytes;
        *job += bytes;
        jobs.append(*job);
        ++closed;
        socket->deleteLater();
      });
    }
  });
}

QString FakePrinter::address() const {
  return m_server.serverAddress().toString() + QLatin1Char(':') + QString::number(m_server.serverPort());
}

PrinterModel FakePrinter::printer(const QString& name) const {
  // As its connection test saved it.
  return PrinterModel{.name = name,
                      .address = address(),
                      .connectionType = PrinterConnectionType::network,
                      .answersStatus = m_answersStatus};
}

bool FakePrinter::waitForClosed(int count, int limitMs) const {
  // Pumps events while waiting, which is what lets the server read at all.
  return QTest::qWaitFor([this, count] { return closed >= count; }, limitMs);
}

// Never calls accept: the kernel completes the handshake from the listen backlog, and unread bytes
// pile up until the sender's writes stall.
StalledPrinter::StalledPrinter() {
  m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int small = 4096;
  ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port is left at 0, so bind picks a free one and getsockname reports it.
  if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_fd, 8) != 0 ||
      ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    qFatal("cannot set up the stalled printer");
  }
  port = ntohs(address.sin_port);
}

StalledPrinter::~StalledPrinter() { ::close(m_fd); }

PrinterModel StalledPrinter::printer() const {
  // A printer that answered its connection test and has stalled since.
  return PrinterModel{.name = QStringLiteral("Jammed"),
                      .address = QStringLiteral("127.0.0.1:%1").arg(port),
                      .connectionType = PrinterConnectionType::network,
                      .answersStatus = true};
}

bool PrintingFixture::setUp(QString* why) {
  clockScope = std::make_unique<FakeClock::Scope>(clock);
  if (!backend.start()) {
    *why = backend.errorString();
    return false;
  }
  backend.applyToEnvironment();
  rawPrinterChannel = std::make_unique<FakeChannel>(&messenger, PrinterTransport::kRawPrinterChannel);
  // Reads the list at call time, so a test can fill installedPrinters after setUp.
  rawPrinterChannel->on(QStringLiteral("printerNames"),
                        [this](const QVariant&) { return QVariant(installedPrinters); });
  rawPrinterChannel->on(QStringLiteral("printRaw"), [this](const QVariant& arguments) {
    rawJobs.append(arguments.toMap().value(QStringLiteral("bytes")).toByteArray());
    return QVariant(QVariantMap{{QStringLiteral("printed"), true}, {QStringLiteral("jobId"), 1}});
  });

  storage = std::make_unique<StorageService>(&messenger, directory.filePath(QStringLiteral("preferences.ini")));
  graphql = std::make_unique<GraphQLService>(*storage);
  // The tokens are stored before the repository and the screens send their first request.
  const QJsonObject session = backend.login();
  await(graphql->setToken(session["accessToken"].toString(), session["refreshToken"].toString()));
  repo = std::make_unique<BillingRepo>(*graphql);
  printers = std::make_unique<PrinterStorageService>(*storage);
  providers = std::make_unique<Providers>();
  providers->addValue<PrinterStorageService>(*printers);
  providers->addValue<engine::Messenger>(messenger);
  window = std::make_unique<QWidget>();
  window->resize(1280, 720);
  window->setAutoFillBackground(true);
  window->show();
  router = std::make_unique<AppRouter>(*providers, *window);
  m_context = std::make_unique<AppContext>(AppContext{*providers, *router, *window});
  return true;
}

// cachedBranch is read on each call. It goes in as a by-value parameter because a coroutine frame
// copies parameters, whereas captures die with the temporary lambda.
PrintingContext PrintingFixture::printing() {
  return PrintingContext{*printers, &messenger, [this]() -> QCoro::Task<std::optional<QString>> {
                           // A copy: the coroutine outlives nothing of the caller.
                           return [](std::optional<QString> value) -> QCoro::Task<std::optional<QString>> {
                             co_return value;
                           }(cachedBranch);
                         }};
}

// Returns an empty object, after a warning, when the answer holds no bill.
QJsonObject PrintingFixture::placeBill(const QJsonObject& fields) {
  const QJsonObject answer = backend.control("POST", QStringLiteral("/bills"), fields);
  if (!answer.value(QStringLiteral("bill")).isObject()) {
    qWarning().noquote() << "placing a bill failed:" << QJsonDocument(answer).toJson(QJsonDocument::Compact);
  }
  return answer.value(QStringLiteral("bill")).toObject();
}

// Counts journal entries whose variables carry this billId. A missing billId reads as 0, so only
// nonzero ids give a meaningful count.
int PrintingFixture::sentFor(const QString& operation, qint64 billId) {
  int count = 0;
  for (const QJsonValue& entry : backend.journal(operation, QStringLiteral("billing"))) {
    if (entry.toObject().value(QStringLiteral("variables")).toObject().value(QStringLiteral("billId")).toInteger() ==
        billId) {
      ++count;
    }
  }
  return count;
}

// mkpath also creates missing parents and succeeds when the folder exists.
QString PrintingFixture::pictureFolder() {
  const QString root = qEnvironmentVariable("VELTO_TEST_OUTPUT", QStringLiteral(VELTO_TEST_SOURCE_DIR "/test-output"));
  const QString folder = root + QStringLiteral("/printing");
  QDir().mkpath(folder);
  return folder;
}

}  // namespace velto::test
