#include "support/backend_launcher.h"

#include "support/await.h"

#include <QDir>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QUrlQuery>

#include <chrono>

namespace velto::test {

namespace {
// The same five variables that applyToEnvironment() sets; a variable added there must be added
// here, or clearEnvironment() leaves it behind for the next test.
const char* const kEnvNames[] = {"VELTO_API_URL", "VELTO_BILLING_URL", "VELTO_WS_URL", "VELTO_REMOTE_CONFIG_URL",
                                 "VELTO_TELEMETRY_URL"};
// Each name becomes an option of the server, "main" giving --main-port, and is the key looked up
// in the drawn ports.
const char* const kEndpoints[] = {"main", "billing", "ws", "config", "traces", "control"};

// Ports are drawn below the kernel's ephemeral range (32768 and up on Linux): a port the OS hands
// out on its own may be given to any outgoing connection while the stand-in is down for a
// restart, and the restart then finds it taken.
constexpr int kFirstPort = 20000;
// The upper bound is exclusive, so the highest port drawn is 32699.
constexpr int kLastPort = 32700;

// Gives each endpoint a port different from the others. Whether a port is free on the machine
// shows only when the server tries to bind it.
QHash<QString, int> randomPorts() {
  QHash<QString, int> ports;
  QList<int> taken;
  for (const char* name : kEndpoints) {
    int port = 0;
    do {
      port = static_cast<int>(QRandomGenerator::global()->bounded(kFirstPort, kLastPort));
    } while (taken.contains(port));
    taken << port;
    ports.insert(QString::fromLatin1(name), port);
  }
  return ports;
}
}  // namespace

BackendLauncher::BackendLauncher() : m_network(std::make_unique<QNetworkAccessManager>()) {}

BackendLauncher::~BackendLauncher() { stop(); }

bool BackendLauncher::nodeAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty(); }

QString BackendLauncher::serverScript() {
  return QDir(QStringLiteral(VELTO_TEST_SOURCE_DIR)).filePath(QStringLiteral("backend/src/server.js"));
}

// `why` is optional; when given it is written in either case, and is empty when the backend can
// run. Only the first missing thing is reported, so without node the packages are not looked at.
bool BackendLauncher::available(QString* why) {
  QString missing;
  if (!nodeAvailable()) {
    missing = QStringLiteral("node is not installed");
  } else if (!QDir(QStringLiteral(VELTO_TEST_SOURCE_DIR)).exists(QStringLiteral("backend/node_modules/graphql-ws"))) {
    missing = QStringLiteral("the backend's packages are not installed (npm ci in backend/)");
  }
  if (why) {
    *why = missing;
  }
  return missing.isEmpty();
}

// `limit` applies to each of the up to five tries, not to all of them together. The extra
// arguments are kept because restart() passes them again.
bool BackendLauncher::start(const QStringList& extraArguments, std::chrono::milliseconds limit) {
  m_extraArguments = extraArguments;
  // Another suite's stand-in may hold one of the drawn ports: draw again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (launch(randomPorts(), limit)) {
      return true;
    }
    // Only a taken port is cured by new ports; another failure would come back, so it ends the
    // tries at once.
    if (!m_error.contains(QLatin1String("EADDRINUSE"))) {
      return false;
    }
  }
  return false;
}

bool BackendLauncher::restart(std::chrono::milliseconds limit) {
  // A copy, because launch() clears m_ports before it starts the process, and a second try would
  // have no ports left to ask for.
  const QHash<QString, int> ports = m_ports;
  // Clients find the server again only on its old ports; one of them can still be held for a
  // moment (a socket of the old process closing), so try again until the limit.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The server gets at least 2 s to come up: with 500 ms left the try still has 2000 ms, so the
    // whole call can run past `limit`.
    if (launch(ports, std::max(left, std::chrono::milliseconds(2000)))) {
      return true;
    }
    if (!m_error.contains(QLatin1String("EADDRINUSE")) || std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    // Blocks the thread without processing events.
    QThread::msleep(200);
  }
}

// Starts one process on the given ports. On failure m_error holds the reason, which the callers
// search for EADDRINUSE to decide on another try. A running process is stopped first, as its ports
// may be the ones wanted.
bool BackendLauncher::launch(const QHash<QString, int>& fixedPorts, std::chrono::milliseconds limit) {
  stop();
  m_error.clear();
  m_ports.clear();
  const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) {
    m_error = QStringLiteral("node is not installed");
    return false;
  }
  m_process = std::make_unique<QProcess>();
  m_process->setProcessChannelMode(QProcess::SeparateChannels);
  m_process->setWorkingDirectory(QDir(QStringLiteral(VELTO_TEST_SOURCE_DIR)).filePath(QStringLiteral("backend")));
  QStringList arguments{serverScript(), QStringLiteral("--test-mode"), QStringLiteral("--seed"),
                        QStringLiteral("demo")};
  for (const char* name : kEndpoints) {
    arguments << QStringLiteral("--%1-port").arg(QLatin1String(name))
              << QString::number(fixedPorts.value(QString::fromLatin1(name)));
  }
  // After the fixed options, so a test's own arguments come last on the command line.
  arguments << m_extraArguments;
  m_process->start(node, arguments);
  if (!m_process->waitForStarted(10000)) {
    m_error = QStringLiteral("node did not start: ") + m_process->errorString();
    return false;
  }
  // Waits for a whole line, not just for some bytes, so that the JSON is never read half written.
  // An early exit ends the wait at once instead of using up the limit.
  const bool ready =
      waitUntil([this] { return m_process->canReadLine() || m_process->state() == QProcess::NotRunning; }, limit);
  if (!ready || !m_process->canReadLine()) {
    // The error output is read before stop() destroys the process. Its last 2000 characters are
    // kept, which is where the callers look for the taken port.
    m_error = QStringLiteral("the stand-in did not print its ports: ") +
              QString::fromUtf8(m_process->readAllStandardError()).right(2000);
    stop();
    return false;
  }
  const QJsonDocument line = QJsonDocument::fromJson(m_process->readLine());
  const QJsonObject ports = line.object();
  // The ports the server reports are the ones stored, not those asked for. A value that is not a
  // number is stored as 0.
  for (auto it = ports.constBegin(); it != ports.constEnd(); ++it) {
    m_ports.insert(it.key(), it.value().toInt());
  }
  // Without these two neither the application nor the control calls could reach the server, so the
  // start counts as failed.
  if (port(QStringLiteral("main")) == 0 || port(QStringLiteral("control")) == 0) {
    m_error = QStringLiteral("unexpected ports line: ") + QString::fromUtf8(line.toJson(QJsonDocument::Compact));
    stop();
    return false;
  }
  // Keep the pipe drained so the server never blocks on a full stderr.
  QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                   [process = m_process.get()] { process->readAllStandardError(); });
  return true;
}

// Asks the process to end, then kills it after 5 s. A second call does nothing. m_ports is left as
// it is, so restart() also works after stop().
void BackendLauncher::stop() {
  if (!m_process) {
    return;
  }
  if (m_process->state() != QProcess::NotRunning) {
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
      m_process->kill();
      m_process->waitForFinished(2000);
    }
  }
  m_process.reset();
}

bool BackendLauncher::isRunning() const { return m_process && m_process->state() == QProcess::Running; }

// 0 when no process is running.
qint64 BackendLauncher::processId() const { return isRunning() ? m_process->processId() : 0; }

QString BackendLauncher::mainUrl() const {
  return QStringLiteral("http://127.0.0.1:%1/").arg(port(QStringLiteral("main")));
}
QString BackendLauncher::billingUrl() const {
  return QStringLiteral("http://127.0.0.1:%1/query").arg(port(QStringLiteral("billing")));
}
QString BackendLauncher::wsUrl() const {
  return QStringLiteral("ws://127.0.0.1:%1/graphql").arg(port(QStringLiteral("ws")));
}
QString BackendLauncher::configUrl() const {
  return QStringLiteral("http://127.0.0.1:%1/config").arg(port(QStringLiteral("config")));
}
QString BackendLauncher::tracesUrl() const {
  return QStringLiteral("http://127.0.0.1:%1/v1/traces").arg(port(QStringLiteral("traces")));
}
QString BackendLauncher::controlUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port(QStringLiteral("control")));
}

// Writes the addresses as they are now. start() draws new ports, so call this again after it;
// restart() keeps the ports and the values stay right. The control address is not exported, as
// only the tests use it here.
void BackendLauncher::applyToEnvironment() const {
  qputenv("VELTO_API_URL", mainUrl().toUtf8());
  qputenv("VELTO_BILLING_URL", billingUrl().toUtf8());
  qputenv("VELTO_WS_URL", wsUrl().toUtf8());
  qputenv("VELTO_REMOTE_CONFIG_URL", configUrl().toUtf8());
  qputenv("VELTO_TELEMETRY_URL", tracesUrl().toUtf8());
}

void BackendLauncher::clearEnvironment() {
  for (const char* name : kEnvNames) {
    qunsetenv(name);
  }
}

// Sends one request and waits up to 10 s while events are processed. Callers tell failure by the
// "error" key.
QJsonObject BackendLauncher::request(const QByteArray& method, const QString& url, const QByteArray& body,
                                     const QHash<QByteArray, QByteArray>& headers) {
  QNetworkRequest request{QUrl(url)};
  for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
    request.setRawHeader(it.key(), it.value());
  }
  QNetworkReply* reply = m_network->sendCustomRequest(request, method, body);
  const bool finished = waitUntil([reply] { return reply->isFinished(); }, std::chrono::seconds(10));
  QJsonObject result;
  if (!finished) {
    reply->abort();
    result.insert(QStringLiteral("error"), QStringLiteral("no answer within 10 s"));
  } else {
    const QByteArray answer = reply->readAll();
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // A body that is not a JSON object, an array included, is passed on as text under "text".
    result = document.isObject() ? document.object() : QJsonObject{{QStringLiteral("text"), QString::fromUtf8(answer)}};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Anything but 200 is a failure. A 404 with the body "gone" gives "text": "gone", "status":
    // 404 and Qt's error string; a refused connection has no status and gives 0. An "error" sent
    // by the server is kept.
    if (status != 200) {
      result.insert(QStringLiteral("status"), status);
      if (!result.contains(QStringLiteral("error"))) {
        result.insert(QStringLiteral("error"), reply->errorString());
      }
    }
  }
  reply->deleteLater();
  return result;
}

// Stops at the first entry that is refused and returns its error; the entries before it have
// already been sent. An empty string means that none reported an error.
QString BackendLauncher::addRecords(std::span<const QJsonObject> entries) {
  for (const QJsonObject& entry : entries) {
    const QJsonObject answer = control("POST", QStringLiteral("/records/") + entry["collection"].toString(),
                                       QJsonObject{{"records", entry["records"]}});
    if (answer.contains(QStringLiteral("error"))) {
      return answer["error"].toString();
    }
  }
  return QString();
}

// Only an object or an array is sent as a body; any other value, null included, gives an empty
// one.
QJsonObject BackendLauncher::control(const QByteArray& method, const QString& pathAndQuery, const QJsonValue& body) {
  QByteArray payload;
  if (body.isObject()) {
    payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
  } else if (body.isArray()) {
    payload = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
  }
  return request(method, controlUrl() + pathAndQuery, payload, {{"content-type", "application/json"}});
}

// An empty filter is left out of the query: "Login" and "main" give
// /journal?operation=Login&endpoint=main, two empty ones give /journal. A failed request also
// returns an empty array, so it looks like an empty journal.
QJsonArray BackendLauncher::journal(const QString& operation, const QString& endpoint) {
  QUrlQuery query;
  if (!operation.isEmpty()) {
    query.addQueryItem(QStringLiteral("operation"), operation);
  }
  if (!endpoint.isEmpty()) {
    query.addQueryItem(QStringLiteral("endpoint"), endpoint);
  }
  const QString suffix = query.isEmpty() ? QString() : QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
  return control("GET", QStringLiteral("/journal") + suffix).value(QStringLiteral("entries")).toArray();
}

void BackendLauncher::clearJournal() { control("DELETE", QStringLiteral("/journal")); }

// Gives the number the server says it released, or 0 when the answer has none.
int BackendLauncher::releaseHeld() {
  return control("POST", QStringLiteral("/faults/release")).value(QStringLiteral("released")).toInt();
}

QJsonObject BackendLauncher::addFault(const QJsonObject& rule) {
  return control("POST", QStringLiteral("/faults"), rule);
}

void BackendLauncher::clearFaults() { control("DELETE", QStringLiteral("/faults")); }

void BackendLauncher::expireToken(const QString& token) {
  control("POST", QStringLiteral("/expire-token"), QJsonObject{{QStringLiteral("token"), token}});
}

// Uses the same route as expireToken(); the key in the body decides whether one token or a user's
// tokens are meant.
void BackendLauncher::expireUserTokens(const QString& email) {
  control("POST", QStringLiteral("/expire-token"), QJsonObject{{QStringLiteral("userEmail"), email}});
}

// Without a purpose the query names only the email. The server's answer is returned whole, with
// "error" in it on failure.
QJsonObject BackendLauncher::otp(const QString& email, const QString& purpose) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("email"), email);
  if (!purpose.isEmpty()) {
    query.addQueryItem(QStringLiteral("purpose"), purpose);
  }
  return control("GET", QStringLiteral("/otp?") + query.toString(QUrl::FullyEncoded));
}

void BackendLauncher::reset() { control("POST", QStringLiteral("/reset")); }

QJsonArray BackendLauncher::traces() {
  return control("GET", QStringLiteral("/traces")).value(QStringLiteral("spans")).toArray();
}

void BackendLauncher::clearTraces() { control("DELETE", QStringLiteral("/traces")); }

QJsonObject BackendLauncher::setSettings(const QJsonObject& settings) {
  return control("POST", QStringLiteral("/settings"), settings);
}

// The settings are wrapped in an object, so a plain string gets through too; control() would drop
// it as a bare body.
QJsonObject BackendLauncher::setRemoteConfig(const QJsonValue& appSettings) {
  return control("PUT", QStringLiteral("/config"), QJsonObject{{QStringLiteral("appSettings"), appSettings}});
}

// Goes to the main or billing address directly, not through control(). An empty token leaves the
// authorization header out, which makes the call an anonymous one.
QJsonObject BackendLauncher::graphql(const QString& document, const QJsonObject& variables, const QString& token,
                                     bool billing) {
  QHash<QByteArray, QByteArray> headers{
      {"content-type", "application/json"}, {"client-type", "native"}, {"apollo-require-preflight", "true"}};
  if (!token.isEmpty()) {
    headers.insert("authorization", "Bearer " + token.toUtf8());
  }
  const QJsonObject body{{QStringLiteral("query"), document}, {QStringLiteral("variables"), variables}};
  return request("POST", billing ? billingUrl() : mainUrl(), QJsonDocument(body).toJson(QJsonDocument::Compact),
                 headers);
}

// Returns just the "login" object with the tokens and user id. A refused login or a failed request
// gives an empty object, and the reason is not passed on.
QJsonObject BackendLauncher::login(const QString& email, const QString& password) {
  const QJsonObject answer =
      graphql(QStringLiteral(
                  "mutation Login($input: LoginInput!) { login(input: $input) { accessToken refreshToken userId } }"),
              QJsonObject{{QStringLiteral("input"),
                           QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}}});
  return answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("login")).toObject();
}

}  // namespace velto::test
