/*
 * Runs the node backend as a child process and talks to it over HTTP. start() launches the process
 * and reads one line of JSON from its standard output into m_ports, and the requests take their
 * port from there, so start() must have succeeded before graphql(), login() or control() is
 * called. m_dataDir and m_ports outlast stop(), which is how the next start() gets the same ports
 * and data folder.
 */
#include "socket_backend.h"

#include "support/await.h"

#include <qcoro/qcoronetworkreply.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

namespace velto::test {

namespace {

QString backendDir() { return QStringLiteral(VELTO_TEST_SOURCE_DIR "/backend"); }

// Request, verb and body are taken by value so that the coroutine frame has its own copies across
// the co_await. The manager is only pointed to; the callers hold it until await() returns.
QCoro::Task<QJsonObject> send(QNetworkAccessManager* manager, QNetworkRequest request, QByteArray verb,
                              QByteArray body) {
  QNetworkReply* reply = manager->sendCustomRequest(request, verb, body);
  co_await reply;
  const QByteArray answer = reply->readAll();
  reply->deleteLater();
  // An answer that is no JSON object, such as the empty one of a refused connection, becomes an
  // empty object. The HTTP status is not looked at.
  co_return QJsonDocument::fromJson(answer).object();
}

}  // namespace

SocketBackend::SocketBackend() = default;

SocketBackend::~SocketBackend() { stop(); }

// Writes to why only when it returns false, and needs a valid pointer then.
bool SocketBackend::available(QString* why) {
  if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
    *why = QStringLiteral("node is not installed");
    return false;
  }
  if (!QDir(backendDir() + QStringLiteral("/node_modules/graphql-ws")).exists()) {
    *why = QStringLiteral("the backend's packages are not installed (npm ci in backend/)");
    return false;
  }
  return true;
}

bool SocketBackend::start() {
  // Ends a process that is still running, because its ports are about to be used again.
  stop();
  const QString portsFile = m_dataDir.filePath(QStringLiteral("ports.json"));
  QFile::remove(portsFile);
  QStringList arguments{QStringLiteral("src/server.js"), QStringLiteral("--seed"),
                        QStringLiteral("demo"),          QStringLiteral("--test-mode"),
                        QStringLiteral("--host"),        QStringLiteral("127.0.0.1"),
                        QStringLiteral("--data-dir"),    m_dataDir.path(),
                        QStringLiteral("--ports-file"),  portsFile};
  // On the first start m_ports is empty and no port is asked for. Later each entry is passed back:
  // "main" with 4000 becomes "--main-port 4000".
  for (auto it = m_ports.constBegin(); it != m_ports.constEnd(); ++it) {
    arguments << QStringLiteral("--%1-port").arg(it.key()) << QString::number(it.value().toInt());
  }
  m_process = std::make_unique<QProcess>();
  m_process->setWorkingDirectory(backendDir());
  // Keeps standard error out of the line parsed as JSON and leaves it for the error message.
  m_process->setProcessChannelMode(QProcess::SeparateChannels);
  m_process->start(QStandardPaths::findExecutable(QStringLiteral("node")), arguments);
  QByteArray line;
  const bool up = waitUntil(
      [&] {
        // The line may arrive in pieces, so output is gathered up to a newline. A process that
        // exits early ends the wait too, instead of using up the 120 s.
        line += m_process->readAllStandardOutput();
        return line.contains('\n') || m_process->state() == QProcess::NotRunning;
      },
      std::chrono::seconds(120));  // generous: node starts slowly on a loaded machine
  // Without a newline indexOf gives -1 and left() an empty array, so ports is empty and the start
  // counts as failed.
  const QJsonObject ports = QJsonDocument::fromJson(line.left(line.indexOf('\n'))).object();
  if (!up || ports.isEmpty()) {
    // Put together before stop(), which destroys the process object along with its exit code and
    // error output.
    m_error =
        QStringLiteral("backend did not start (%1): %2")
            .arg(m_process->state() == QProcess::NotRunning ? QStringLiteral("exit code %1").arg(m_process->exitCode())
                                                            : QStringLiteral("no ports line"),
                 QString::fromUtf8(m_process->readAllStandardError()));
    stop();
    return false;
  }
  m_ports = ports;
  return true;
}

// Asks the process to end and kills it only after 10 s without an exit. With no process it does
// nothing, so start() and the destructor can call it at any time.
void SocketBackend::stop() {
  if (!m_process) {
    return;
  }
  if (m_process->state() != QProcess::NotRunning) {
    m_process->terminate();
    if (!m_process->waitForFinished(10000)) {
      m_process->kill();
      m_process->waitForFinished(5000);
    }
  }
  m_process.reset();
}

QJsonObject SocketBackend::graphql(const QString& query, const QJsonObject& variables, const QString& token) {
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port(QStringLiteral("main")))));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setRawHeader("client-type", "native");
  request.setRawHeader("apollo-require-preflight", "true");
  if (!token.isEmpty()) {
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  }
  const QByteArray body =
      QJsonDocument(QJsonObject{{QStringLiteral("query"), query}, {QStringLiteral("variables"), variables}}).toJson();
  return await(send(&manager, request, "POST", body), std::chrono::seconds(60));
}

QString SocketBackend::login(const QString& email, const QString& password) {
  const QJsonObject answer =
      graphql(QStringLiteral(
                  "mutation Login($input: LoginInput!) { login(input: $input) { accessToken refreshToken userId } }"),
              QJsonObject{{QStringLiteral("input"),
                           QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}}});
  // Each step gives an empty value when its key is missing, so a refused login ends in an empty
  // string.
  return answer.value(QStringLiteral("data"))
      .toObject()
      .value(QStringLiteral("login"))
      .toObject()
      .value(QStringLiteral("accessToken"))
      .toString();
}

QJsonObject SocketBackend::control(const QByteArray& verb, const QString& path, const QJsonObject& body) {
  QNetworkAccessManager manager;
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port(QStringLiteral("control"))).arg(path)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // An empty body is sent as no bytes at all, not as "{}".
  return await(send(&manager, request, verb, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson()),
               std::chrono::seconds(60));
}

}  // namespace velto::test
