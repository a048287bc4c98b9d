/*
 * Runs a Node server as a child process for tests, and builds storage and GraphQL services over a
 * secure store kept in a map. The AuthBackend constructor reads the server's ports from its
 * output; the URLs, the environment variables and the control requests are all formed from those
 * ports, so they mean something only after a start that left no error text. AuthServices answers
 * the storage channel itself, so a test can look into the map directly.
 */
#include "auth_fixture.h"

#include "support/await.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace velto::test {

AuthBackend::AuthBackend() {
  const QString backendDir = QStringLiteral(VELTO_TEST_SOURCE_DIR "/backend");
  m_process.setWorkingDirectory(backendDir);
  // Keeps error output apart from standard output, where the JSON ports line is read.
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  m_process.setStandardErrorFile(QProcess::nullDevice());
  m_process.start(QStringLiteral("node"), {QStringLiteral("src/server.js"), QStringLiteral("--seed"),
                                           QStringLiteral("demo"), QStringLiteral("--test-mode")});
  if (!m_process.waitForStarted(10000)) {
    m_error = QStringLiteral("node did not start: %1").arg(m_process.errorString());
    return;
  }
  QByteArray line;
  // Output may come in pieces, so they are joined until a newline appears. At most 200 rounds of
  // 100 ms bound the wait to about 20 s.
  for (int i = 0; i < 200 && !line.contains('\n'); ++i) {
    m_process.waitForReadyRead(100);
    line += m_process.readAllStandardOutput();
  }
  const QJsonObject ports = QJsonDocument::fromJson(line.trimmed()).object();
  m_mainPort = ports.value(QStringLiteral("main")).toInt();
  m_billingPort = ports.value(QStringLiteral("billing")).toInt();
  m_controlPort = ports.value(QStringLiteral("control")).toInt();
  // Text that is not JSON, or has no "main" key, turns into port 0.
  if (m_mainPort == 0) {
    m_error = QStringLiteral("the backend gave no ports line");
  }
}

AuthBackend::~AuthBackend() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    // The server gets 5 s to end by itself before it is killed.
    if (!m_process.waitForFinished(5000)) {
      m_process.kill();
      m_process.waitForFinished(2000);
    }
  }
}

QString AuthBackend::mainUrl() const { return QStringLiteral("http://127.0.0.1:%1/graphql").arg(m_mainPort); }
QString AuthBackend::billingUrl() const { return QStringLiteral("http://127.0.0.1:%1/graphql").arg(m_billingPort); }

// Changes this process's own environment, so code that read the variables earlier does not see
// these ports.
void AuthBackend::useForApplication() const {
  qputenv("VELTO_API_URL", mainUrl().toUtf8());
  qputenv("VELTO_BILLING_URL", billingUrl().toUtf8());
}

QJsonValue AuthBackend::control(const QByteArray& verb, const QString& path, const QJsonObject& body) {
  QNetworkAccessManager network;
  // The path goes in last, so percent signs in it are not taken for placeholders.
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_controlPort).arg(path)));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply = network.sendCustomRequest(request, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
  // A local event loop makes the call synchronous: it ends when the reply finishes or after 10 s,
  // whichever is first.
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
  reply->deleteLater();
  // An answer that is empty or not JSON becomes an empty array, which operations() then reads as
  // an empty journal.
  return answer.isObject() ? QJsonValue(answer.object()) : QJsonValue(answer.array());
}

QStringList AuthBackend::operations(const QString& endpoint) {
  const QJsonObject journal = control("GET", QStringLiteral("/journal?endpoint=%1").arg(endpoint)).toObject();
  QStringList names;
  for (const QJsonValue& entry : journal.value(QStringLiteral("entries")).toArray()) {
    const QString name = entry.toObject().value(QStringLiteral("operation")).toString();
    if (!name.isEmpty()) {
      names.append(name);
    }
  }
  return names;
}

AuthServices::AuthServices() : secureChannel(&messenger, SecureStore::kChannel) {
  secureChannel.on(QStringLiteral("write"), [this](const QVariant& arguments) {
    const QVariantMap map = arguments.toMap();
    secure.insert(map.value(QStringLiteral("key")).toString(), map.value(QStringLiteral("value")).toString());
    return QVariant();
  });
  secureChannel.on(QStringLiteral("read"), [this](const QVariant& arguments) {
    const QString key = arguments.toMap().value(QStringLiteral("key")).toString();
    // An invalid QVariant marks a missing key, which keeps it distinct from a stored empty string.
    return secure.contains(key) ? QVariant(secure.value(key)) : QVariant();
  });
  secureChannel.on(QStringLiteral("readAll"), [this](const QVariant&) {
    QVariantMap all;
    for (auto it = secure.cbegin(); it != secure.cend(); ++it) {
      all.insert(it.key(), it.value());
    }
    return QVariant(all);
  });
  secureChannel.on(QStringLiteral("delete"), [this](const QVariant& arguments) {
    secure.remove(arguments.toMap().value(QStringLiteral("key")).toString());
    return QVariant();
  });
  // The channel's handlers are registered before the services that use the messenger are built.
  storage = std::make_unique<StorageService>(&messenger, directory.filePath(QStringLiteral("preferences.ini")));
  graphql = std::make_unique<GraphQLService>(*storage);
}

AuthServices::~AuthServices() {
  // GraphQLService was given a reference to the storage object, so it has to go first.
  graphql.reset();
  storage.reset();
}

}  // namespace velto::test
