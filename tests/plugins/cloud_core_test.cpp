/*
 * Calls the cloud core plugin through its method channel and checks how it keeps a set of named
 * apps. The tests follow an app from initialisation through listing to deletion, and check that
 * incomplete options are refused without leaving an app behind. They also make sure the API key
 * shows up neither in answers nor in log messages. Each test, and each data row, builds its own
 * plugin host and expects to start without apps.
 */
#include "cloud_core/cloud_core_plugin.h"
#include "plugin_host.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace velto;

namespace {
// One shared constant, so the leak checks search for exactly the text that was sent in.
const QString kApiKey = QStringLiteral("AIzaTestKey-0123456789");

// A complete, valid record. Tests vary the app id to get options that conflict, or take out single
// entries to make the record invalid.
QVariantMap options(const QString& appId = QStringLiteral("1:111:web:abc")) {
  return {{QStringLiteral("apiKey"), kApiKey},
          {QStringLiteral("appId"), appId},
          {QStringLiteral("messagingSenderId"), QStringLiteral("111")},
          {QStringLiteral("projectId"), QStringLiteral("velto-test")}};
}

// Flattens a nested answer to compact JSON, so a single contains() finds the key at any depth, in
// names as well as values.
QString text(const QVariant& value) {
  return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry a
// capture.
QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& message) { g_messages.append(message); }
}  // namespace

class CloudCoreTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initializeAndList() {
    test::PluginHost host(plugins::CloudCorePlugin::kRegistrationName, &CloudCorePluginRegisterWithRegistrar,
                          QString::fromLatin1(plugins::CloudCorePlugin::kChannel));
    QCOMPARE(host.call(QStringLiteral("apps")).toList().size(), 0);

    g_messages.clear();
    // The previous handler and the filter rules are put back before the first comparison after
    // this point. A failing QCOMPARE returns from the test function at once, and would otherwise
    // leave the collecting handler installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(&collect);
    QLoggingCategory::setFilterRules(QStringLiteral("velto.*=true"));
    const QVariantMap app =
        host.call(QStringLiteral("initializeApp"), QVariantMap{{QStringLiteral("options"), options()}}).toMap();
    host.call(QStringLiteral("initializeApp"),
              QVariantMap{{QStringLiteral("name"), QStringLiteral("reports")}, {QStringLiteral("options"), options()}});
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    // The first call gave no name, so its app became "[DEFAULT]"; the second asked for "reports".
    QCOMPARE(app.value(QStringLiteral("name")).toString(), QStringLiteral("[DEFAULT]"));
    QCOMPARE(app.value(QStringLiteral("isDefault")).toBool(), true);
    const QVariantMap answered = app.value(QStringLiteral("options")).toMap();
    QCOMPARE(answered.value(QStringLiteral("appId")).toString(), QStringLiteral("1:111:web:abc"));
    QCOMPARE(answered.value(QStringLiteral("projectId")).toString(), QStringLiteral("velto-test"));
    // The answer tells that a key is present through a flag, in place of the key itself.
    QCOMPARE(answered.value(QStringLiteral("apiKeySet")).toBool(), true);

    const QVariantList apps = host.call(QStringLiteral("apps")).toList();
    QCOMPARE(apps.size(), 2);
    QCOMPARE(apps.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("[DEFAULT]"));
    QCOMPARE(apps.at(1).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("reports"));

    // The key is neither answered back nor written to the log.
    QVERIFY(!text(app).contains(kApiKey));
    QVERIFY(!text(apps).contains(kApiKey));
    // Without this the loop below would pass on an empty list and prove nothing about the log.
    QVERIFY2(!g_messages.isEmpty(), "the creation should be logged (without the key)");
    for (const QString& message : g_messages) {
      QVERIFY2(!message.contains(kApiKey), qPrintable(message));
    }
  }

  void initializeAgain() {
    test::PluginHost host(plugins::CloudCorePlugin::kRegistrationName, &CloudCorePluginRegisterWithRegistrar,
                          QString::fromLatin1(plugins::CloudCorePlugin::kChannel));
    const QVariantMap first =
        host.call(QStringLiteral("initializeApp"), QVariantMap{{QStringLiteral("options"), options()}}).toMap();
    const QVariantMap again =
        host.call(QStringLiteral("initializeApp"), QVariantMap{{QStringLiteral("options"), options()}}).toMap();
    // Repeating the call with equal options is not an error: it gives the same answer and adds no
    // app. Only a different app id under the same name is refused.
    QCOMPARE(again, first);
    VELTO_EXPECT_ERROR(host.error(QStringLiteral("initializeApp"),
                                  QVariantMap{{QStringLiteral("options"), options(QStringLiteral("1:222:web:def"))}}),
                       "duplicate-app");
    // Neither the repeated call nor the refused one changed the list.
    QCOMPARE(host.call(QStringLiteral("apps")).toList().size(), 1);

    QCOMPARE(host.call(QStringLiteral("deleteApp"), QVariantMap{{QStringLiteral("name"), QStringLiteral("[DEFAULT]")}})
                 .toBool(),
             true);
    // Deleting a name that is already gone answers false and raises no error.
    QCOMPARE(host.call(QStringLiteral("deleteApp"), QVariantMap{{QStringLiteral("name"), QStringLiteral("[DEFAULT]")}})
                 .toBool(),
             false);
    // These options were refused as a duplicate above; the name is free again now that the default
    // app is deleted.
    host.call(QStringLiteral("initializeApp"),
              QVariantMap{{QStringLiteral("options"), options(QStringLiteral("1:222:web:def"))}});
  }

  void invalidOptions_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // An invalid QVariant stands for a missing entry: the test removes the key from the record
    // instead of storing a value.
    QTest::newRow("no api key") << "apiKey" << QVariant();
    // Two spaces count as no key, so a check for emptiness alone would not be enough.
    QTest::newRow("blank api key") << "apiKey" << QVariant(QStringLiteral("  "));
    QTest::newRow("empty app id") << "appId" << QVariant(QString());
    QTest::newRow("no project id") << "projectId" << QVariant();
  }

  // Deployment settings left empty make the initialisation fail, so start-up goes on with defaults.
  void invalidOptions() {
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    test::PluginHost host(plugins::CloudCorePlugin::kRegistrationName, &CloudCorePluginRegisterWithRegistrar,
                          QString::fromLatin1(plugins::CloudCorePlugin::kChannel));
    QVariantMap record = options();
    if (value.isValid()) {
      record.insert(key, value);
    } else {
      record.remove(key);
    }
    VELTO_EXPECT_ERROR(host.error(QStringLiteral("initializeApp"), QVariantMap{{QStringLiteral("options"), record}}),
                       "invalid-options");
    // The refused call must not leave a half-made app in the list.
    QCOMPARE(host.call(QStringLiteral("apps")).toList().size(), 0);
  }

  void noOptionsRecord() {
    test::PluginHost host(plugins::CloudCorePlugin::kRegistrationName, &CloudCorePluginRegisterWithRegistrar,
                          QString::fromLatin1(plugins::CloudCorePlugin::kChannel));
    // Here the options entry itself is absent, unlike the rows above, where a single setting is
    // wrong; the error code is the same.
    VELTO_EXPECT_ERROR(host.error(QStringLiteral("initializeApp"), QVariantMap{}), "invalid-options");
  }
};

// The class carries Q_OBJECT inside a .cpp file, so moc's output has to be included below for its
// slots to be found.
VELTO_TEST_CLASS(CloudCoreTest);
#include "cloud_core_test.moc"
