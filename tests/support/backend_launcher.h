#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <span>

class QNetworkAccessManager;

namespace velto::test {

// Starts the stand-in backend (node <repo>/backend/src/server.js --test-mode --seed demo) on free
// loopback ports, gives its addresses, drives its test-control interface and stops it again.
//
//   BackendLauncher backend;
//   VELTO_REQUIRE_BACKEND();                // fails (skips only with VELTO_ALLOW_SKIP set)
//   QVERIFY2(backend.start(), qPrintable(backend.errorString()));
//   backend.applyToEnvironment();   // VELTO_API_URL, VELTO_BILLING_URL ... point at it
//
// The control helpers run the event loop until the answer is in (at most 10 s of real time).
class BackendLauncher {
 public:
  BackendLauncher();
  ~BackendLauncher();
  BackendLauncher(const BackendLauncher&) = delete;
  BackendLauncher& operator=(const BackendLauncher&) = delete;

  static bool nodeAvailable();
  // Whether node and the backend's installed packages are both present; `why` (when given) says
  // what is missing.
  static bool available(QString* why = nullptr);
  static QString serverScript();

  // Starts the server with the given extra arguments; false (with errorString()) when it does not
  // print its ports within `limit`.
  bool start(const QStringList& extraArguments = {}, std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Stops the server and starts it again with the same arguments on the same ports, so that open
  // clients find it again where it was. Its data survives only when it was started with
  // "--data-dir <folder>".
  bool restart(std::chrono::milliseconds limit = std::chrono::seconds(30));
  void stop();
  bool isRunning() const;
  // The server's process id (0 while it is not running).
  qint64 processId() const;
  QString errorString() const { return m_error; }

  // Ports by endpoint name: "main", "billing", "ws", "config", "traces", "control".
  int port(const QString& endpoint) const { return m_ports.value(endpoint); }
  QString mainUrl() const;     // http://127.0.0.1:<main>/
  QString billingUrl() const;  // http://127.0.0.1:<billing>/query
  QString wsUrl() const;       // ws://127.0.0.1:<ws>/graphql
  QString configUrl() const;   // http://127.0.0.1:<config>/config
  QString tracesUrl() const;   // http://127.0.0.1:<traces>/v1/traces
  QString controlUrl() const;  // http://127.0.0.1:<control>
  // Points AppConfig's endpoints at this server through their environment variables.
  void applyToEnvironment() const;
  // Removes those environment variables again.
  static void clearEnvironment();

  // Test-control interface. Each gives the decoded answer; a failed call gives an object with
  // "error" (and the HTTP status under "status").
  QJsonObject control(const QByteArray& method, const QString& pathAndQuery, const QJsonValue& body = QJsonValue());
  QJsonArray journal(const QString& operation = QString(), const QString& endpoint = QString());
  // Adds records through the control interface: each entry names its "collection" and holds its
  // "records". Stops at the first refusal, whose error it gives; an empty text when all were added.
  QString addRecords(std::span<const QJsonObject> entries);
  void clearJournal();
  QJsonObject addFault(const QJsonObject& rule);
  void clearFaults();
  // Lets the requests held by a rule with "hold" go on; gives how many there were.
  int releaseHeld();
  void expireToken(const QString& token);
  void expireUserTokens(const QString& email);
  QJsonObject otp(const QString& email, const QString& purpose = QString());
  void reset();
  QJsonArray traces();
  void clearTraces();
  QJsonObject setSettings(const QJsonObject& settings);
  QJsonObject setRemoteConfig(const QJsonValue& appSettings);

  // A GraphQL request as the desktop client sends it, outside the application's client.
  QJsonObject graphql(const QString& document, const QJsonObject& variables = {}, const QString& token = QString(),
                      bool billing = false);
  // Logs in (demo owner by default); gives {"accessToken", "refreshToken", "userId"}.
  QJsonObject login(const QString& email = QStringLiteral("owner@velto.test"),
                    const QString& password = QStringLiteral("Velto@123"));

 private:
  QJsonObject request(const QByteArray& method, const QString& url, const QByteArray& body,
                      const QHash<QByteArray, QByteArray>& headers);
  // Runs the server with `fixedPorts` (by endpoint name; 0 or missing picks a free one) and the extra
  // arguments of the last start().
  bool launch(const QHash<QString, int>& fixedPorts, std::chrono::milliseconds limit);

  std::unique_ptr<QProcess> m_process;
  std::unique_ptr<QNetworkAccessManager> m_network;
  QHash<QString, int> m_ports;
  QStringList m_extraArguments;
  QString m_error;
};

}  // namespace velto::test

// In a test function: fails when node or the backend's packages are missing, so that CI never
// passes a suite that did not run. With VELTO_ALLOW_SKIP set (a developer machine without node)
// the test is skipped instead.
#define VELTO_REQUIRE_BACKEND()                                                                   \
  do {                                                                                            \
    QString velto_backend_missing;                                                                \
    if (!::velto::test::BackendLauncher::available(&velto_backend_missing)) {                     \
      if (qEnvironmentVariableIsSet("VELTO_ALLOW_SKIP")) {                                        \
        QSKIP(qPrintable(velto_backend_missing));                                                 \
      }                                                                                           \
      QFAIL(qPrintable(velto_backend_missing +                                                    \
                       QStringLiteral(" (set VELTO_ALLOW_SKIP=1 to skip the stand-in suites)"))); \
    }                                                                                             \
  } while (false)
