#include "plugin_host.h"
#include "support/test_registry.h"
#include "url_launcher/url_launcher_plugin.h"

#include <QDesktopServices>
#include <QTest>

using namespace velto;

class UrlLauncherTest : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  // Stands in for the browser: QDesktopServices hands http and https addresses here.
  void openInTest(const QUrl& url) { m_opened.append(url); }

 private Q_SLOTS:
  void initTestCase() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openInTest");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInTest");
  }
  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  }
  void init() { m_opened.clear(); }

  void addresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("launchError");  // empty: opened
    QTest::newRow("https with path and query") << "https://example.com/manual?page=2#top"
                                               << "";
    QTest::newRow("http with port") << "http://127.0.0.1:8080/help"
                                    << "";
    QTest::newRow("scheme in capitals") << "HTTPS://Example.com"
                                        << "";
    QTest::newRow("ftp") << "ftp://example.com/file"
                         << "unsupported-scheme";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "unsupported-scheme";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "unsupported-scheme";
    QTest::newRow("mailto") << "mailto:owner@example.com"
                            << "unsupported-scheme";
    QTest::newRow("custom scheme") << "velto://open"
                                   << "unsupported-scheme";
    QTest::newRow("no scheme") << "example.com/manual"
                               << "unsupported-scheme";
    QTest::newRow("space inside") << "https://exa mple.com"
                                  << "invalid-url";
    QTest::newRow("leading space") << " https://example.com"
                                   << "invalid-url";
    QTest::newRow("line break") << "https://example.com/\nx"
                                << "invalid-url";
    QTest::newRow("tab") << "https://example.com/\tx"
                         << "invalid-url";
    QTest::newRow("no host") << "https:///path"
                             << "invalid-url";
    QTest::newRow("scheme only") << "https:"
                                 << "invalid-url";
    QTest::newRow("credentials") << "https://user:secret@example.com/"
                                 << "invalid-url";
    QTest::newRow("empty") << ""
                           << "invalid-url";
  }

  // canLaunch answers the question without failing; launch refuses with a reason and opens only
  // what canLaunch accepts.
  void addresses() {
    QFETCH(QString, url);
    QFETCH(QString, launchError);
    test::PluginHost host(plugins::UrlLauncherPlugin::kRegistrationName, &UrlLauncherPluginRegisterWithRegistrar,
                          QString::fromLatin1(plugins::UrlLauncherPlugin::kChannel));
    const QVariantMap arguments{{QStringLiteral("url"), url}};
    const QVariant can = host.call(QStringLiteral("canLaunch"), arguments);
    QCOMPARE(can.typeId(), QMetaType::Bool);
    QCOMPARE(can.toBool(), launchError.isEmpty());
    if (launchError.isEmpty()) {
      QCOMPARE(host.call(QStringLiteral("launch"), arguments).toBool(), true);
      QCOMPARE(m_opened.size(), 1);
      QCOMPARE(m_opened.first(), QUrl(url));
    } else {
      VELTO_EXPECT_ERROR(host.error(QStringLiteral("launch"), arguments), launchError);
      QVERIFY(m_opened.isEmpty());
    }
  }

  void malformedCalls() {
    test::PluginHost host(plugins::UrlLauncherPlugin::kRegistrationName, &UrlLauncherPluginRegisterWithRegistrar,
                          QString::fromLatin1(plugins::UrlLauncherPlugin::kChannel));
    VELTO_EXPECT_ERROR(host.error(QStringLiteral("launch")), "bad-arguments");
    VELTO_EXPECT_ERROR(host.error(QStringLiteral("canLaunch"), QVariantMap{{QStringLiteral("url"), 42}}),
                       "bad-arguments");
    VELTO_EXPECT_ERROR(host.error(QStringLiteral("open"), QVariantMap{}), "not-implemented");
    QVERIFY(m_opened.isEmpty());
  }

 private:
  QList<QUrl> m_opened;
};

VELTO_TEST_CLASS(UrlLauncherTest);
#include "url_launcher_test.moc"
