/*
 * Accepts websocket clients on a loopback port and keeps a record for each connection that tests
 * can poll. The newConnection handler creates the record and hooks up the socket; messages and
 * closes then fill it in as the event loop runs, while the wait functions watch the same records
 * through waitUntil. Connections are addressed in order of arrival and records are never removed,
 * so index 1 stays the second connection after the first has closed.
 */
#include "fake_ws_server.h"

#include "support/await.h"

#include <QJsonDocument>

namespace velto::test {

FakeWsServer::FakeWsServer(QObject* parent)
    : QObject(parent), m_server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode) {
  m_server.setSupportedSubprotocols({QStringLiteral("graphql-transport-ws")});
  connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
      auto connection = std::make_shared<Connection>();
      connection->socket = socket;
      connection->subprotocol = socket->subprotocol();
      socket->setParent(this);
      m_connections.append(connection);
      // A raw pointer is enough for the handlers: m_connections keeps the record, and the
      // destructor cuts the socket's signals before that list goes.
      Connection* raw = connection.get();
      connect(socket, &QWebSocket::textMessageReceived, this, [this, raw, socket](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        raw->received.append(message);
        const QString type = message.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("connection_init") && autoAck) {
          socket->sendTextMessage(QStringLiteral(R"({"type":"connection_ack"})"));
        } else if (type == QLatin1String("ping") && autoPong) {
          socket->sendTextMessage(QStringLiteral(R"({"type":"pong"})"));
        }
      });
      connect(socket, &QWebSocket::disconnected, this, [raw, socket] {
        raw->closed = true;
        raw->closeCode = socket->closeCode();
      });
    }
  });
  // Port 0 makes the system pick a free port, which url() reads back.
  m_server.listen(QHostAddress::LocalHost, 0);
}

FakeWsServer::~FakeWsServer() {
  for (auto& connection : m_connections) {
    if (connection->socket) {
      // The signals are cut first, because abort() would otherwise run the disconnected handler in
      // the middle of destruction.
      connection->socket->disconnect(this);
      connection->socket->abort();
    }
  }
  m_server.close();
}

QUrl FakeWsServer::url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_server.serverPort())); }

QList<QJsonObject> FakeWsServer::received(int index, const QString& type) const {
  QList<QJsonObject> result;
  // A connection that has not arrived yet gives an empty list, so waitFor() can poll for an index
  // that is still to come.
  if (index >= m_connections.size()) {
    return result;
  }
  for (const auto& message : m_connections.at(index)->received) {
    if (message.value(QStringLiteral("type")).toString() == type) {
      result.append(message);
    }
  }
  return result;
}

bool FakeWsServer::waitFor(int index, const QString& type, int count) {
  return waitUntil([&] { return received(index, type).size() >= count; });
}

bool FakeWsServer::waitForConnections(int count) {
  return waitUntil([&] { return connectionCount() >= count; });
}

bool FakeWsServer::waitForClosed(int index) {
  return waitUntil([&] { return index < m_connections.size() && m_connections.at(index)->closed; });
}

bool FakeWsServer::roundTrip(int index) {
  // Earlier pongs are counted so that they cannot satisfy the wait: with two already recorded, it
  // waits for a third.
  const auto before = received(index, QStringLiteral("pong")).size();
  send(index, QJsonObject{{QStringLiteral("type"), QStringLiteral("ping")}});
  return waitFor(index, QStringLiteral("pong"), static_cast<int>(before) + 1);
}

void FakeWsServer::send(int index, const QJsonObject& message) {
  sendText(index, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void FakeWsServer::sendText(int index, const QString& text) {
  if (auto socket = m_connections.at(index)->socket) {
    socket->sendTextMessage(text);
  }
}

void FakeWsServer::closeConnection(int index, int code) {
  if (auto socket = m_connections.at(index)->socket) {
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
  }
}

}  // namespace velto::test
