/*
 * Runs the remote config plugin against a small HTTP server in the same process and follows its
 * values from defaults through fetches to a restart. Time is under the tests' control: makeHost()
 * replaces the plugin's clock with m_now, so fetch intervals pass by adding to a number instead of
 * waiting. The server counts requests, which lets a test tell a fetch that went out from one
 * answered out of kept values. The plugin's storage folder outlives a host, so it is cleared
 * around every test, and only the restart test builds two hosts over the same folder.
 */
#include "plugin_host.h"
#include "remote_config/remote_config_plugin.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;

namespace {
// A loopback HTTP server that answers every request with one configured response, or never
// answers at all.
class ConfigServer : public QObject {
 public:
  // Port 0 lets the system pick a free port, so two servers can run side by side. Connections and
  // data arrive as signals through this thread's event loop, so requests are served while a test
  // waits for a call.
  ConfigServer() {
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    m_server.listen(QHostAddress::LocalHost, 0);
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/config").arg(m_server.serverPort()); }
  // Status and body are read when a request is answered, so a test can change them between two
  // fetches on the same server.
  void answer(int status, QByteArray body) {
    m_status = status;
    m_body = std::move(body);
  }
  // There is no way back: once quiet, a server stays quiet for the rest of its life.
  void stayQuiet() { m_quiet = true; }
  int requests() const { return m_requests; }

 private:
  void accept() {
    // Takes connections until the queue is empty, which nextPendingConnection() reports with null.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
      // The sockets belong to this object and live as long as it does, so no pointer is reused as
      // a key in m_buffers.
      socket->setParent(this);
      QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // TCP may deliver a request in pieces. They are collected per socket until the blank line
        // that ends the headers; "GET /conf" alone, for instance, is kept and nothing is sent yet.
        // A request body is not read, and one request per connection is expected.
        m_buffers[socket] += socket->readAll();
        if (!m_buffers[socket].contains("\r\n\r\n")) {
          return;
        }
        // Counted before the quiet check, so a request that gets no answer still shows up in
        // requests().
        ++m_requests;
        if (m_quiet) {
          return;
        }
        // Content-Length is taken from the body in bytes, 2 for "{}", so any configured body is
        // framed correctly. The reason phrase is the same X for every status.
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Type: application/json\r\n" +
                      "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" +
                      m_body);
        // disconnectFromHost() closes the connection only after the pending bytes are written, so
        // the response is not cut short.
        socket->disconnectFromHost();
      });
    }
  }

  QTcpServer m_server;
  QHash<QTcpSocket*, QByteArray> m_buffers;
  // Until answer() is called, a request gets status 200 with an empty JSON object.
  int m_status = 200;
  QByteArray m_body = "{}";
  bool m_quiet = false;
  int m_requests = 0;
};

// The value of appSettings is itself JSON text inside a JSON string, hence the double escaping.
// Parsing the document once yields exactly kSettings. The fields state and templateVersion stand
// beside entries and must not turn up as config values.
const QByteArray kDocument =
    "{\"entries\":{\"appSettings\":\"{\\\"enablePrinting\\\":true}\"},\"state\":\"UPDATE\",\"templateVersion\":\"3\"}";
const QString kSettings = QStringLiteral("{\"enablePrinting\":true}");
}  // namespace

// init() and cleanup() also run around each data row, so rows of the same test do not see each
// other's kept values.
class RemoteConfigTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Every test starts without kept values: the plugin's folder (inside the test-mode data
  // location) is emptied before and after it.
  void init() {
    clearStorage();
    // A fixed start makes each test independent of the real date. The unit is milliseconds, the
    // same as minimumFetchInterval.
    m_now = 1'800'000'000'000;
  }
  void cleanup() { clearStorage(); }

  void defaultsAndValues() {
    auto host = makeHost();
    // Before defaults are set, an unknown key gives an empty string, not an error.
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("appSettings"))).toString(), QString());
    host->call(QStringLiteral("setDefaults"),
               QVariantMap{{QStringLiteral("appSettings"), QStringLiteral("{}")},
                           {QStringLiteral("retries"), 5},
                           {QStringLiteral("flag"), true},
                           {QStringLiteral("nested"), QVariantMap{{QStringLiteral("a"), 1}}}});
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("appSettings"))).toString(),
             QStringLiteral("{}"));
    // getString turns other types into text: the number 5 becomes "5", true becomes "true", and a
    // map becomes compact JSON without spaces.
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("retries"))).toString(), QStringLiteral("5"));
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("flag"))).toString(), QStringLiteral("true"));
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("nested"))).toString(),
             QStringLiteral("{\"a\":1}"));
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("unknown"))).toString(), QString());
    // The four defaults and nothing more: asking for "unknown" must not create an entry.
    QCOMPARE(host->call(QStringLiteral("getAll")).toMap().size(), 4);
  }

  // The same setting comes once inside an entries object and once at the top level. Both shapes
  // have to produce the same values, so one test body serves both.
  void fetchAndActivate_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("entries record") << kDocument;
    QTest::newRow("entries alone") << QByteArray("{\"appSettings\":\"{\\\"enablePrinting\\\":true}\"}");
  }

  // Fetched values win over defaults; a fetch answers true only when the values changed.
  void fetchAndActivate() {
    QFETCH(QByteArray, document);
    ConfigServer server;
    server.answer(200, document);
    auto host = makeHost();
    host->call(QStringLiteral("setDefaults"), QVariantMap{{QStringLiteral("appSettings"), QStringLiteral("{}")},
                                                          {QStringLiteral("other"), QStringLiteral("x")}});
    // An interval of 0 switches throttling off; m_now does not move in this test, so otherwise the
    // later fetches would not leave the plugin.
    host->call(QStringLiteral("setConfigSettings"),
               QVariantMap{{QStringLiteral("url"), server.url()}, {QStringLiteral("minimumFetchInterval"), 0}});
    QCOMPARE(host->call(QStringLiteral("fetchAndActivate")).toBool(), true);
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("appSettings"))).toString(), kSettings);
    const QVariantMap all = host->call(QStringLiteral("getAll")).toMap();
    QCOMPARE(all.value(QStringLiteral("appSettings")).toString(), kSettings);
    // The document has no value for "other", so its default stays visible in the merged map.
    QCOMPARE(all.value(QStringLiteral("other")).toString(), QStringLiteral("x"));
    QVERIFY(!all.contains(QStringLiteral("state")));

    // The second fetch does reach the server, as the count of 2 shows, but brings the same values
    // and therefore answers false.
    QCOMPARE(host->call(QStringLiteral("fetchAndActivate")).toBool(), false);
    QCOMPARE(server.requests(), 2);

    // The new value equals the default "{}", yet the answer is true: the comparison is with the
    // values fetched before, not with the defaults.
    server.answer(200, "{\"entries\":{\"appSettings\":\"{}\"}}");
    QCOMPARE(host->call(QStringLiteral("fetchAndActivate")).toBool(), true);
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("appSettings"))).toString(),
             QStringLiteral("{}"));
  }

  void minimumFetchInterval() {
    ConfigServer server;
    server.answer(200, kDocument);
    auto host = makeHost();
    host->call(QStringLiteral("setConfigSettings"),
               QVariantMap{{QStringLiteral("url"), server.url()}, {QStringLiteral("minimumFetchInterval"), 60000}});
    QCOMPARE(host->call(QStringLiteral("fetchAndActivate")).toBool(), true);
    // 59999 ms after the fetch is still inside the interval of 60000. The call answers false
    // without an error, and the request count stays at 1.
    m_now += 59999;
    QCOMPARE(host->call(QStringLiteral("fetchAndActivate")).toBool(), false);
    QCOMPARE(server.requests(), 1);
    QCOMPARE(host->call(QStringLiteral("info")).toMap().value(QStringLiteral("lastFetchStatus")).toString(),
             QStringLiteral("throttled"));
    // The cached values still answer.
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("appSettings"))).toString(), kSettings);

    // The sum is now exactly 60000, which is enough for a new request. It also shows that the
    // throttled attempt did not restart the interval; counted from there, only 1 ms would have
    // passed.
    m_now += 1;
    host->call(QStringLiteral("fetchAndActivate"));
    QCOMPARE(server.requests(), 2);

    // Another address is fetched at once.
    ConfigServer other;
    other.answer(200, kDocument);
    // The clock has not moved since the last fetch, so this request can go out only because the
    // interval does not hold for a new address.
    host->call(QStringLiteral("setEndpoint"), QVariantMap{{QStringLiteral("url"), other.url()}});
    host->call(QStringLiteral("fetchAndActivate"));
    QCOMPARE(other.requests(), 1);
  }

  // A failed fetch leaves the activated values as they were.
  void failures_data() {
    // Bad HTTP statuses, unusable bodies and silence each map to their own code. A 404 fails even
    // though its body is valid JSON, and a JSON array fails because the top level must be an
    // object. In the quiet row status and body play no part, as the server never writes them.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QString>("code");
    QTest::newRow("server error") << 500 << QByteArray("oops") << false << "fetch-failed";
    QTest::newRow("not found") << 404 << QByteArray("{}") << false << "fetch-failed";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << "bad-document";
    QTest::newRow("JSON array") << 200 << QByteArray("[1,2]") << false << "bad-document";
    QTest::newRow("entries not an object") << 200 << QByteArray("{\"entries\":\"x\"}") << false << "bad-document";
    QTest::newRow("no answer") << 200 << QByteArray() << true << "fetch-timeout";
  }

  void failures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, quiet);
    QFETCH(QString, code);
    ConfigServer server;
    server.answer(200, kDocument);
    auto host = makeHost();
    host->call(QStringLiteral("setConfigSettings"),
               QVariantMap{{QStringLiteral("url"), server.url()}, {QStringLiteral("minimumFetchInterval"), 0}});
    // One good fetch comes first, so there are activated values that the failure could damage.
    host->call(QStringLiteral("fetchAndActivate"));

    server.answer(status, body);
    if (quiet) {
      // A short time-out keeps the test quick; the server never answers at all.
      server.stayQuiet();
      // Only the time-out is sent. The address and the interval of 0 set earlier must stay in
      // force, or the next fetch would not reach this server.
      host->call(QStringLiteral("setConfigSettings"), QVariantMap{{QStringLiteral("fetchTimeout"), 150}});
    }
    VELTO_EXPECT_ERROR(host->error(QStringLiteral("fetchAndActivate")), code);
    // Two requests prove that the failure came from a real exchange and not from throttling or a
    // missing address.
    QCOMPARE(server.requests(), 2);
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("appSettings"))).toString(), kSettings);
    QCOMPARE(host->call(QStringLiteral("info")).toMap().value(QStringLiteral("lastFetchStatus")).toString(),
             QStringLiteral("failure"));
  }

  void noAddress() {
    auto host = makeHost();
    // Each refusal here comes from the plugin's own checks; no server is running in this test.
    VELTO_EXPECT_ERROR(host->error(QStringLiteral("fetchAndActivate")), "no-endpoint");
    VELTO_EXPECT_ERROR(host->error(QStringLiteral("setEndpoint"),
                                   QVariantMap{{QStringLiteral("url"), QStringLiteral("ftp://127.0.0.1/config")}}),
                       "bad-arguments");
    VELTO_EXPECT_ERROR(
        host->error(QStringLiteral("setConfigSettings"), QVariantMap{{QStringLiteral("fetchTimeout"), 0}}),
        "bad-arguments");
  }

  // The last activated values and the time of the fetch survive a restart.
  void keptAcrossStarts() {
    ConfigServer server;
    server.answer(200, kDocument);
    {
      auto host = makeHost();
      host->call(QStringLiteral("setConfigSettings"), QVariantMap{{QStringLiteral("url"), server.url()}});
      QCOMPARE(host->call(QStringLiteral("fetchAndActivate")).toBool(), true);
    }
    QVERIFY(QFile::exists(plugins::RemoteConfigPlugin::storagePath()));
    // Both checks guard the real data: clearStorage() deletes this folder, so it has to lie in the
    // test-mode location, which Qt marks with .qttest.
    QVERIFY(plugins::RemoteConfigPlugin::storagePath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    QVERIFY(plugins::RemoteConfigPlugin::storagePath().contains(QStringLiteral("/.qttest/")));

    auto restarted = makeHost();
    restarted->call(QStringLiteral("setDefaults"), QVariantMap{{QStringLiteral("appSettings"), QStringLiteral("{}")}});
    // Defaults set after the restart must not hide the kept value.
    QCOMPARE(restarted->call(QStringLiteral("getString"), key(QStringLiteral("appSettings"))).toString(), kSettings);
    // Within the interval the kept values answer without traffic.
    restarted->call(QStringLiteral("setConfigSettings"), QVariantMap{{QStringLiteral("url"), server.url()}});
    // m_now has not moved, so no time has passed since the fetch of the first host. The second
    // host can know that only from the stored fetch time, and the count stays at 1.
    QCOMPARE(restarted->call(QStringLiteral("fetchAndActivate")).toBool(), false);
    QCOMPARE(server.requests(), 1);
  }

  void unreadableKeptFile() {
    const QString path = plugins::RemoteConfigPlugin::storagePath();
    // init() has removed the folder, and opening a file does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Cut-off JSON in place of the kept values. It is written before the host exists, as if left
    // by an earlier run, and the plugin must start as though nothing had been kept.
    file.write("{not json");
    file.close();
    auto host = makeHost();
    QCOMPARE(host->call(QStringLiteral("getString"), key(QStringLiteral("appSettings"))).toString(), QString());
  }

 private:
  std::unique_ptr<test::PluginHost> makeHost() {
    auto host = std::make_unique<test::PluginHost>(plugins::RemoteConfigPlugin::kRegistrationName,
                                                   &RemoteConfigPluginRegisterWithRegistrar,
                                                   QString::fromLatin1(plugins::RemoteConfigPlugin::kChannel));
    // The plugin is looked up among the messenger's children, so registration must have put it
    // there. The clock is replaced before the host is handed out, so every call from a test
    // already sees m_now. The lambda holds this, so a host must not outlive the test object.
    host->plugin<plugins::RemoteConfigPlugin>()->setNowSource([this] { return m_now; });
    return host;
  }
  static QVariantMap key(const QString& name) { return {{QStringLiteral("key"), name}}; }

  static void clearStorage() {
    // Removes the whole folder with everything in it, not just the kept file.
    QDir(QFileInfo(plugins::RemoteConfigPlugin::storagePath()).absolutePath()).removeRecursively();
  }
  // The plugin reads this through the lambda at each query, so a change takes effect at once in
  // hosts that already exist.
  qint64 m_now = 0;
};

VELTO_TEST_CLASS(RemoteConfigTest);
#include "remote_config_test.moc"
