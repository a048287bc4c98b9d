#pragma once

#include "core/services/connectivity_service.h"
#include "engine/messenger.h"
#include "support/await.h"
#include "support/fake_channel.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace velto::test {

// A token source for the socket service that hands out what `token` holds when asked.
inline QCoro::Task<std::optional<QString>> readToken(std::optional<QString>* token) {
  // A copy: QCoro moves what co_return names, which would empty the stored token.
  co_return std::optional<QString>(*token);
}

// A loopback TCP listener standing for the API host; counts the connections it gets.
class ApiHost {
 public:
  ApiHost() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->deleteLater();
      }
    });
  }
  quint16 port() const { return m_port ? m_port : m_server.serverPort(); }
  QUrl endpoint() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/graphql").arg(port())); }
  int connections() const { return m_connections; }
  // Stops listening: connects to the port are refused from now on.
  void refuse() {
    m_port = m_server.serverPort();
    m_server.close();
  }

 private:
  QTcpServer m_server;
  quint16 m_port = 0;
  int m_connections = 0;
};

// A loopback listener that never completes a connection: its accept queue is full and it accepts
// nothing, so further connects hang until the caller gives up.
class HangingHost {
 public:
  HangingHost() {
    m_server.setListenBacklogSize(0);
    m_server.listen(QHostAddress::LocalHost, 0);
    m_server.pauseAccepting();
    for (int i = 0; i < 4; ++i) {
      auto socket = std::make_unique<QTcpSocket>();
      socket->connectToHost(QHostAddress::LocalHost, m_server.serverPort());
      m_fillers.push_back(std::move(socket));
    }
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
  }
  QUrl endpoint() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

 private:
  QTcpServer m_server;
  std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

// The platform's connectivity monitor as a fake plugin, and a service built on it.
class ConnectivityFixture {
 public:
  explicit ConnectivityFixture(QUrl endpoint, QStringList kinds = {QStringLiteral("wifi")})
      : m_channel(&m_messenger, QString::fromLatin1(ConnectivityService::kChannel)), m_kinds(std::move(kinds)) {
    m_channel.on(QStringLiteral("check"), [this](const QVariant&) { return QVariant(m_kinds); });
    m_channel.on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
    service = std::make_unique<ConnectivityService>(&m_messenger, std::move(endpoint));
    // Let the check started at construction finish.
    waitUntil([this] { return m_channel.callCount(QStringLiteral("check")) >= 1; });
    await(service->checkNow());
  }

  engine::Messenger& messenger() { return m_messenger; }
  FakeChannel& channel() { return m_channel; }
  void setKinds(QStringList kinds) { m_kinds = std::move(kinds); }

  // The platform reports a change; waits until the service has published its consequence.
  bool platformChanged(QStringList kinds) {
    m_kinds = kinds;
    int published = 0;
    auto connection = QObject::connect(service.get(), &ConnectivityService::onConnectivityChanged,
                                       [&published](bool) { ++published; });
    await(m_messenger.invoke(QString::fromLatin1(ConnectivityService::kEventsChannel), QStringLiteral("changed"),
                             QVariant(kinds)));
    const bool ok = waitUntil([&] { return published > 0; });
    QObject::disconnect(connection);
    return ok;
  }

 private:
  engine::Messenger m_messenger;
  FakeChannel m_channel;
  QStringList m_kinds;

 public:
  // Declared last so it goes before the messenger it is registered on.
  std::unique_ptr<ConnectivityService> service;
};

}  // namespace velto::test
