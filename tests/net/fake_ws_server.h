#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace velto::test {

// A loopback graphql-transport-ws server whose every step the test drives: it records what each
// connection sent and answers "connection_init" and "ping" only when told to (autoAck, autoPong).
class FakeWsServer : public QObject {
  Q_OBJECT
 public:
  struct Connection {
    QPointer<QWebSocket> socket;
    QString subprotocol;
    QList<QJsonObject> received;
    bool closed = false;
    int closeCode = -1;
  };

  explicit FakeWsServer(QObject* parent = nullptr);
  ~FakeWsServer() override;

  QUrl url() const;
  int connectionCount() const { return static_cast<int>(m_connections.size()); }
  Connection& connection(int index) { return *m_connections.at(index); }

  // Messages of one type that a connection sent, in order.
  QList<QJsonObject> received(int index, const QString& type) const;
  // Waits (real time, bounded) until connection `index` exists and has sent `count` messages of `type`.
  bool waitFor(int index, const QString& type, int count = 1);
  bool waitForConnections(int count);
  bool waitForClosed(int index);
  // Sends the server's ping and waits for the answer: everything the client sent before its pong
  // has then arrived (a barrier for "nothing else was sent").
  bool roundTrip(int index);

  void send(int index, const QJsonObject& message);
  void sendText(int index, const QString& text);
  void closeConnection(int index, int code = 1000);

  bool autoAck = true;
  bool autoPong = true;

 private:
  QWebSocketServer m_server;
  QList<std::shared_ptr<Connection>> m_connections;
};

}  // namespace velto::test
