#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

// The stand-in backend for the websocket tests: started (backend/src/server.js) with the demo data
// on free loopback ports, its state kept in a temporary folder so it can be stopped and started
// again on the same ports with the same sessions (a server restart under a live websocket).
class SocketBackend {
 public:
  SocketBackend();
  ~SocketBackend();

  // Whether node and the backend's installed packages are present.
  static bool available(QString* why);

  // Starts the backend; on a restart it reuses the ports of the first start. Returns false (and
  // describes why in error()) when it does not come up.
  bool start();
  // Stops it (SIGTERM) and waits for the process to end.
  void stop();

  int port(const QString& name) const { return m_ports.value(name).toInt(); }
  QString error() const { return m_error; }

  // A GraphQL request to the main endpoint as the application sends it; gives the answer's JSON.
  QJsonObject graphql(const QString& query, const QJsonObject& variables, const QString& token = {});
  // Logs in and gives the access token.
  QString login(const QString& email, const QString& password = QStringLiteral("Velto@123"));
  // A request to the test-control interface; gives the answer's JSON.
  QJsonObject control(const QByteArray& verb, const QString& path, const QJsonObject& body = {});

 private:
  QTemporaryDir m_dataDir;
  std::unique_ptr<QProcess> m_process;
  QJsonObject m_ports;
  QString m_error;
};

}  // namespace velto::test
