#pragma once

// The stand-in backend on loopback, and a minimal GraphQL client for it. Shared by the store's tests
// and the benchmarks under bench/.

#include "core/services/sync_handlers/sync_graphql_client.h"

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace velto::test {

struct ReplyDeleter {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Sends GraphQL requests as the application's client does (headers, bearer token); a network failure
// or an error in the reply is thrown with its message.
class LoopbackGraphQLClient : public SyncGraphQLClient {
 public:
  LoopbackGraphQLClient(QUrl url, QString token) : m_url(std::move(url)), m_token(std::move(token)) {
    m_network.setTransferTimeout(30000);
  }

  void setToken(QString token) { m_token = std::move(token); }

  QCoro::Task<QJsonObject> mutate(QString document, QJsonObject variables, bool useBillingUrl) override {
    return request(std::move(document), std::move(variables));
  }

  QCoro::Task<QJsonObject> request(QString document, QJsonObject variables) {
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("client-type", "native");
    request.setRawHeader("apollo-require-preflight", "true");
    if (!m_token.isEmpty()) {
      request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    }
    QJsonObject body;
    body.insert(QStringLiteral("query"), document);
    body.insert(QStringLiteral("variables"), variables);
    // The reply is resumed from inside its own finished signal: it is released later, not deleted here.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    co_await qCoro(reply.get()).waitForFinished();
    const QByteArray answer = reply->readAll();
    const QJsonObject json = QJsonDocument::fromJson(answer).object();
    const QJsonArray errors = json.value(QStringLiteral("errors")).toArray();
    if (!errors.isEmpty()) {
      throw std::runtime_error(errors.first().toObject().value(QStringLiteral("message")).toString().toStdString());
    }
    if (reply->error() != QNetworkReply::NoError || !json.contains(QStringLiteral("data"))) {
      throw std::runtime_error("Network error. Please check your internet connection.");
    }
    co_return json.value(QStringLiteral("data")).toObject();
  }

 private:
  QNetworkAccessManager m_network;
  QUrl m_url;
  QString m_token;
};

// One stand-in process with the demo seed, on free loopback ports, with its test-control interface.
class StandInBackend {
 public:
  // `sourceDir` is the repository root (the one holding backend/); `extraArguments` go to the server.
  explicit StandInBackend(const QString& sourceDir, const QStringList& extraArguments = {}) {
    m_process.setProgram(QStringLiteral("node"));
    m_process.setArguments(QStringList{sourceDir + QStringLiteral("/backend/src/server.js"),
                                       QStringLiteral("--test-mode"), QStringLiteral("--seed"), QStringLiteral("demo"),
                                       QStringLiteral("--host"), QStringLiteral("127.0.0.1")} +
                           extraArguments);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
      throw std::runtime_error("cannot start the stand-in backend (node)");
    }
    // The first line of its output names the ports; the event loop runs while it starts.
    if (!QTest::qWaitFor([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
                         20000) ||
        !m_process.canReadLine()) {
      throw std::runtime_error("the stand-in backend did not report its ports: " +
                               m_process.readAllStandardError().toStdString());
    }
    const QByteArray line = m_process.readLine();
    const QJsonObject ports = QJsonDocument::fromJson(line.left(line.indexOf('\n'))).object();
    m_mainPort = ports.value(QStringLiteral("main")).toInt();
    m_controlPort = ports.value(QStringLiteral("control")).toInt();
  }
  ~StandInBackend() {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }

  QUrl mainUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_mainPort)); }
  int controlPort() const { return m_controlPort; }

  // Signs the demo owner in and returns the access token.
  QCoro::Task<QString> login() {
    LoopbackGraphQLClient client(mainUrl(), {});
    QJsonObject input;
    input.insert(QStringLiteral("email"), QStringLiteral("owner@velto.test"));
    input.insert(QStringLiteral("password"), QStringLiteral("Velto@123"));
    QJsonObject variables;
    variables.insert(QStringLiteral("input"), input);
    QCoro::Task<QJsonObject> request = client.request(
        QStringLiteral("mutation Login($input: LoginInput!) { login(input: $input) { accessToken } }"), variables);
    const QJsonObject data = co_await std::move(request);
    co_return data.value(QStringLiteral("login")).toObject().value(QStringLiteral("accessToken")).toString();
  }

  // A request to the test-control interface; returns its JSON answer.
  QCoro::Task<QJsonObject> control(QByteArray method, QString path, QJsonObject body = {}) {
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_controlPort).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray payload = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.sendCustomRequest(request, method, payload));
    co_await qCoro(reply.get()).waitForFinished();
    co_return QJsonDocument::fromJson(reply->readAll()).object();
  }

  // The orders the backend holds (as its records).
  QCoro::Task<QJsonArray> orders() {
    QCoro::Task<QJsonObject> request = control("GET", QStringLiteral("/records/orders"));
    const QJsonObject answer = co_await std::move(request);
    co_return answer.value(QStringLiteral("records")).toArray();
  }

 private:
  QProcess m_process;
  QNetworkAccessManager m_network;
  int m_mainPort = 0;
  int m_controlPort = 0;
};

}  // namespace velto::test
