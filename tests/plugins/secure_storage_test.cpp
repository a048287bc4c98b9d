#include "plugin_host.h"
#include "secure_storage/secure_storage_plugin.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;

namespace {
const char* kChildVariable = "VELTO_TEST_NO_KEYCHAIN_CHILD";
const QString kSecret = QStringLiteral("s3cret-refresh-token-value");

std::unique_ptr<test::PluginHost> makeSecureStorageHost() {
  return std::make_unique<test::PluginHost>(plugins::SecureStoragePlugin::kRegistrationName,
                                            &SecureStoragePluginRegisterWithRegistrar,
                                            QString::fromLatin1(plugins::SecureStoragePlugin::kChannel));
}

#define SKIP_WITHOUT_STORE()                                                                     \
  if (!m_haveStore) {                                                                            \
    QSKIP("no session bus: run under dbus-run-session with an unlocked keyring (scripts/test)"); \
  }

QVariantMap key(const QString& name) { return {{QStringLiteral("key"), name}}; }
QVariantMap entry(const QString& name, const QString& value) {
  return {{QStringLiteral("key"), name}, {QStringLiteral("value"), value}};
}
}  // namespace

// Runs against the session's credential store (scripts/test starts a private session bus with an
// unlocked keyring). The service "velto" of that store is emptied by these tests.
class SecureStorageTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
      QSKIP("runs in the parent test only");
    }
    m_haveStore = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    if (m_haveStore) {
      auto host = makeSecureStorageHost();
      host->call(QStringLiteral("deleteAll"));
      // A bus without an unlocked keyring refuses writes: every test here would fail the same way.
      const std::optional<engine::ChannelError> refused =
          host->error(QStringLiteral("write"), entry(QStringLiteral("storeProbe"), QStringLiteral("1")));
      if (refused) {
        QFAIL(qPrintable(QStringLiteral("the session's credential store refused a write (%1: %2); run under "
                                        "dbus-run-session with an unlocked keyring, as scripts/test does")
                             .arg(refused->code(), QString::fromUtf8(refused->what()))));
      }
      host->call(QStringLiteral("deleteAll"));
    }
  }

  void writeReadDelete() {
    SKIP_WITHOUT_STORE();
    auto host = makeSecureStorageHost();
    QVERIFY(host->call(QStringLiteral("read"), key(QStringLiteral("accessToken"))).isNull());
    QCOMPARE(host->call(QStringLiteral("containsKey"), key(QStringLiteral("accessToken"))).toBool(), false);

    host->call(QStringLiteral("write"), entry(QStringLiteral("accessToken"), kSecret));
    QCOMPARE(host->call(QStringLiteral("read"), key(QStringLiteral("accessToken"))).toString(), kSecret);
    QCOMPARE(host->call(QStringLiteral("containsKey"), key(QStringLiteral("accessToken"))).toBool(), true);

    host->call(QStringLiteral("write"), entry(QStringLiteral("accessToken"), QStringLiteral("second")));
    QCOMPARE(host->call(QStringLiteral("read"), key(QStringLiteral("accessToken"))).toString(),
             QStringLiteral("second"));

    // Texts of every kind come back as written, the empty text included.
    const QString unicode = QStringLiteral("नमस्ते {\"items\":[1,2]} ✓");
    host->call(QStringLiteral("write"), entry(QStringLiteral("pendingCartSnapshot"), unicode));
    host->call(QStringLiteral("write"), entry(QStringLiteral("isPosModeActive"), QString()));
    QCOMPARE(host->call(QStringLiteral("read"), key(QStringLiteral("pendingCartSnapshot"))).toString(), unicode);
    const QVariant empty = host->call(QStringLiteral("read"), key(QStringLiteral("isPosModeActive")));
    QVERIFY(!empty.isNull());
    QCOMPARE(empty.toString(), QString());

    host->call(QStringLiteral("delete"), key(QStringLiteral("accessToken")));
    QVERIFY(host->call(QStringLiteral("read"), key(QStringLiteral("accessToken"))).isNull());
    host->call(QStringLiteral("delete"), key(QStringLiteral("accessToken")));  // absent: no failure
    host->call(QStringLiteral("deleteAll"));
  }

  // The stores cannot list entries; the index kept in the store lists them, also for a new
  // instance (a restart), and deleteAll removes every one.
  void readAllAndDeleteAll() {
    SKIP_WITHOUT_STORE();
    {
      auto host = makeSecureStorageHost();
      host->call(QStringLiteral("write"), entry(QStringLiteral("billingDevice_7"), QStringLiteral("{\"id\":7}")));
      host->call(QStringLiteral("write"), entry(QStringLiteral("billingDevice_9"), QStringLiteral("{\"id\":9}")));
      host->call(QStringLiteral("write"), entry(QStringLiteral("refreshToken"), kSecret));
      host->call(QStringLiteral("delete"), key(QStringLiteral("billingDevice_9")));
    }
    auto restarted = makeSecureStorageHost();
    const QVariantMap all = restarted->call(QStringLiteral("readAll")).toMap();
    QCOMPARE(all, (QVariantMap{{QStringLiteral("billingDevice_7"), QStringLiteral("{\"id\":7}")},
                               {QStringLiteral("refreshToken"), kSecret}}));

    restarted->call(QStringLiteral("deleteAll"));
    QVERIFY(restarted->call(QStringLiteral("readAll")).toMap().isEmpty());
    QVERIFY(restarted->call(QStringLiteral("read"), key(QStringLiteral("refreshToken"))).isNull());
    auto third = makeSecureStorageHost();
    QVERIFY(third->call(QStringLiteral("readAll")).toMap().isEmpty());
  }

  // Writes started together all reach the index (operations do not interleave).
  void concurrentWrites() {
    SKIP_WITHOUT_STORE();
    auto host = makeSecureStorageHost();
    std::vector<QCoro::Task<QVariant>> calls;
    for (int i = 0; i < 6; ++i) {
      calls.push_back(
          host->channel().invoke(QStringLiteral("write"), entry(QStringLiteral("key%1").arg(i), QString::number(i))));
    }
    for (auto& call : calls) {
      test::await(std::move(call));
    }
    auto restarted = makeSecureStorageHost();
    QCOMPARE(restarted->call(QStringLiteral("readAll")).toMap().size(), 6);
    restarted->call(QStringLiteral("deleteAll"));
  }

  void refusedArguments() {
    auto host = makeSecureStorageHost();
    VELTO_EXPECT_ERROR(
        host->error(QStringLiteral("write"),
                    entry(QString::fromLatin1(plugins::SecureStoragePlugin::kIndexKey), QStringLiteral("[]"))),
        "reserved-key");
    VELTO_EXPECT_ERROR(
        host->error(QStringLiteral("delete"), key(QString::fromLatin1(plugins::SecureStoragePlugin::kIndexKey))),
        "reserved-key");
    VELTO_EXPECT_ERROR(host->error(QStringLiteral("write"), QVariantMap{{QStringLiteral("key"), QStringLiteral("a")}}),
                       "bad-arguments");
    VELTO_EXPECT_ERROR(host->error(QStringLiteral("write"), QVariantMap{{QStringLiteral("key"), QStringLiteral("a")},
                                                                        {QStringLiteral("value"), 5}}),
                       "bad-arguments");
    VELTO_EXPECT_ERROR(host->error(QStringLiteral("read"), key(QString())), "bad-arguments");
    VELTO_EXPECT_ERROR(host->error(QStringLiteral("list")), "not-implemented");
  }

  // Without a reachable credential store the plugin fails clearly and keeps no copy anywhere. Runs
  // in a child process whose session bus address leads nowhere.
  void noCredentialStore() {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=%1/no-bus").arg(home.path()));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-class"), QStringLiteral("SecureStorageWithoutStoreChild")});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    QVERIFY2(child.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("PASS   : SecureStorageWithoutStoreChild::failsClearly()")),
             qPrintable(output));

    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY2(!file.readAll().contains(kSecret.toUtf8()), qPrintable(file.fileName()));
    }
  }

 private:
  bool m_haveStore = false;
};

// The child half of SecureStorageTest::noCredentialStore.
class SecureStorageWithoutStoreChild : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void failsClearly() {
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
      QSKIP("runs as the child of SecureStorageTest::noCredentialStore");
    }
    auto host = makeSecureStorageHost();
    const QStringList storeErrors{QStringLiteral("no-keychain"), QStringLiteral("keychain-error"),
                                  QStringLiteral("access-denied")};
    const std::optional<engine::ChannelError> write =
        host->error(QStringLiteral("write"), entry(QStringLiteral("refreshToken"), kSecret));
    QVERIFY(write.has_value());
    QVERIFY2(storeErrors.contains(write->code()), qPrintable(write->code()));
    const QString message = QString::fromUtf8(write->what());
    QVERIFY(!message.isEmpty());
    QVERIFY(!message.contains(kSecret));
    // An unreachable store is not an empty one.
    const std::optional<engine::ChannelError> read =
        host->error(QStringLiteral("read"), key(QStringLiteral("refreshToken")));
    QVERIFY(read.has_value());
    QVERIFY(storeErrors.contains(read->code()));
  }
};

VELTO_TEST_CLASS(SecureStorageTest);
VELTO_TEST_CLASS(SecureStorageWithoutStoreChild);
#include "secure_storage_test.moc"
