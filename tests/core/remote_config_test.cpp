#include "core/network/app_config.h"
#include "core/services/remote_config_service.h"
#include "core/services/remote_config_startup.h"
#include "core/services/telemetry_service.h"
#include "core/utils/detach.h"
#include "engine/messenger.h"
#include "support/await.h"
#include "support/fake_channel.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <qcoro/qcorosignal.h>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::FakeChannel;
using velto::test::FakeClock;

namespace {

// Lets a test hold a plugin call open until it releases it (a fetch that gets no answer).
class Gate : public QObject {
  Q_OBJECT
 public:
  void release() { Q_EMIT released(); }
 Q_SIGNALS:
  void released();
};

QCoro::Task<QVariant> answerWhenReleased(Gate* gate) {
  co_await qCoro(gate, &Gate::released);
  throw engine::ChannelError(QStringLiteral("unavailable"), QStringLiteral("fetch abandoned"));
}

// A remote-configuration plugin whose fetch never answers until released, and whose store holds the
// values activated by an earlier run.
struct HangingRemoteConfig {
  HangingRemoteConfig(engine::Messenger* messenger, QString cached) : activated(std::move(cached)) {
    messenger->setMethodCallHandler(RemoteConfigService::kChannel, [this](QString method, QVariant arguments) {
      calls << method;
      if (method == QStringLiteral("fetchAndActivate")) {
        return answerWhenReleased(&gate);
      }
      return answer(method == QStringLiteral("getString") ? QVariant(activated) : QVariant());
    });
  }
  static QCoro::Task<QVariant> answer(QVariant value) { co_return value; }
  Gate gate;
  QString activated;
  QStringList calls;
};

QCoro::Task<> startUp(engine::Messenger* messenger) { co_await initializeCloudAndTelemetry(messenger, CloudOptions{}); }

}  // namespace

class RemoteConfigTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    RemoteConfigService::setInstance(nullptr);
    TelemetryService::setInstance(nullptr);
  }

  void parsing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("applied");
    QTest::newRow("empty object: defaults") << QStringLiteral("{}") << true;
    QTest::newRow("product flag, singular key") << QStringLiteral(R"({"enableProductFeature": true})") << true;
    QTest::newRow("plural key has no effect") << QStringLiteral(R"({"enableProductsFeature": true})") << true;
    QTest::newRow("string where a boolean belongs")
        << QStringLiteral(R"({"enablePrinting": "true", "enableOfflineSync": true})") << false;
    QTest::newRow("array") << QStringLiteral("[1]") << false;
    QTest::newRow("plain text") << QStringLiteral("on") << false;
    QTest::newRow("nulls take defaults") << QStringLiteral(R"({"showApplyBilling": null, "inventory": null})") << true;
  }
  void parsing() {
    QFETCH(QString, text);
    QFETCH(bool, applied);
    RemoteConfigService service;
    RemoteConfigService::setInstance(&service);
    service.applySettingsText(QStringLiteral(R"({"enableBillingFeature": true})"));  // an earlier value
    service.applySettingsText(text);
    AppSettingsModel expected;
    if (applied) {
      expected = AppSettingsModel::fromJson(QJsonDocument::fromJson(text.toUtf8()).object());
    } else {
      expected.enableBillingFeature = true;  // kept as it was
    }
    QCOMPARE(service.settings(), expected);
    QCOMPARE(AppConfig::enableBillingFeature(), !applied);
    if (QTest::currentDataTag() == QByteArray("empty object: defaults")) {
      QVERIFY(AppConfig::showApplyBilling());
      QVERIFY(!AppConfig::enableOfflineOrderCreation());
    }
    if (QTest::currentDataTag() == QByteArray("product flag, singular key")) {
      QVERIFY(AppConfig::enableProductsFeature());
    }
    if (QTest::currentDataTag() == QByteArray("plural key has no effect")) {
      QVERIFY(!AppConfig::enableProductsFeature());
    }
  }

  void inventory() {
    RemoteConfigService service;
    RemoteConfigService::setInstance(&service);
    service.applySettingsText(QStringLiteral(R"({"inventory": {"isEnabled": true}})"));
    QCOMPARE(AppConfig::inventory(), (InventoryConfig{true, false}));
    service.applySettingsText(QStringLiteral(R"({"inventory": {"isEnabled": "yes", "showStockFilterTabs": true}})"));
    QCOMPARE(AppConfig::inventory(), (InventoryConfig{false, true}));
  }

  void endpointsFromEnvironment() {
    qputenv("VELTO_API_URL", "http://127.0.0.1:5999/");
    QCOMPARE(AppConfig::baseUrl(), QStringLiteral("http://127.0.0.1:5999/"));
    qunsetenv("VELTO_API_URL");
    QVERIFY(!AppConfig::baseUrl().isEmpty());
    QVERIFY(AppConfig::billingUrl() != AppConfig::baseUrl());
  }

  void initializeConfiguresFetchesAndFixesFlags() {
    engine::Messenger messenger;
    FakeChannel channel(&messenger, RemoteConfigService::kChannel);
    QString stored = QStringLiteral(R"({"enablePrinting": true})");
    channel.on(QStringLiteral("setConfigSettings"), [](const QVariant&) { return QVariant(); });
    channel.on(QStringLiteral("setDefaults"), [](const QVariant&) { return QVariant(); });
    channel.on(QStringLiteral("fetchAndActivate"), [](const QVariant&) { return QVariant(true); });
    channel.on(QStringLiteral("getString"), [&stored](const QVariant&) { return QVariant(stored); });
    RemoteConfigService service(&messenger);
    await(service.initialize());
    QVERIFY(service.isInitialized());
    QVERIFY(service.settings().enablePrinting);
    const QVariantMap settings = channel.calls().at(0).second.toMap();
    QCOMPARE(channel.calls().at(0).first, QStringLiteral("setConfigSettings"));
    QCOMPARE(settings.value(QStringLiteral("fetchTimeoutSeconds")).toInt(), 10);
    QCOMPARE(settings.value(QStringLiteral("minimumFetchIntervalSeconds")).toInt(), 10800);
    QCOMPARE(channel.calls().at(1).second.toMap().value(QStringLiteral("defaults")).toMap(),
             (QVariantMap{{QStringLiteral("appSettings"), QStringLiteral("{}")}}));

    // Fixed for the run: a second initialize neither fetches nor changes anything.
    stored = QStringLiteral(R"({"enablePrinting": false})");
    channel.clearCalls();
    await(service.initialize());
    QVERIFY(channel.calls().isEmpty());
    QVERIFY(service.settings().enablePrinting);
  }

  void failedFetchKeepsLastActivatedValues() {
    engine::Messenger messenger;
    FakeChannel channel(&messenger, RemoteConfigService::kChannel);
    channel.on(QStringLiteral("setConfigSettings"), [](const QVariant&) { return QVariant(); });
    channel.on(QStringLiteral("setDefaults"), [](const QVariant&) { return QVariant(); });
    channel.failNext(QStringLiteral("fetchAndActivate"), 1, QStringLiteral("network"));
    channel.on(QStringLiteral("getString"),
               [](const QVariant&) { return QVariant(QStringLiteral(R"({"enableOfflineSync": true})")); });
    RemoteConfigService service(&messenger);
    await(service.initialize());
    QVERIFY(!service.isInitialized());
    QVERIFY(service.settings().enableOfflineSync);
  }

  // Without a network the remote-configuration fetch gets no answer: start-up goes on after 10 s
  // with the last activated values, and telemetry is set up.
  void startUpGivesUpAfterTenSeconds() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    engine::Messenger messenger;
    FakeChannel cloud(&messenger, kCloudCoreChannel);
    cloud.on(QStringLiteral("initializeApp"), [](const QVariant&) { return QVariant(); });
    HangingRemoteConfig plugin(&messenger, QStringLiteral(R"({"enableBillingInsight": true})"));
    RemoteConfigService service;
    RemoteConfigService::setInstance(&service);
    TelemetryService telemetry;
    TelemetryService::setInstance(&telemetry);
    qputenv("VELTO_TELEMETRY_URL", "http://127.0.0.1:9/v1/traces");

    const auto started = velto::test::start(startUp(&messenger));
    QVERIFY(velto::test::waitUntil([&] { return plugin.calls.contains(QStringLiteral("fetchAndActivate")); }));
    clock.advance(std::chrono::milliseconds(9900));
    QVERIFY(!started->done);
    clock.advance(std::chrono::milliseconds(100));
    QVERIFY(velto::test::waitUntil([&] { return started->done; }, std::chrono::seconds(2)));
    QVERIFY(!started->error);
    QVERIFY(AppConfig::enableBillingInsight());
    QVERIFY(!service.isInitialized());
    QVERIFY(telemetry.isInitialized());
    qunsetenv("VELTO_TELEMETRY_URL");

    // A late answer of the abandoned fetch changes nothing.
    plugin.activated = QStringLiteral("{}");
    plugin.gate.release();
    QCoreApplication::processEvents();
    QVERIFY(AppConfig::enableBillingInsight());
  }

  void cloudFailureSkipsRemoteConfig() {
    engine::Messenger messenger;
    FakeChannel cloud(&messenger, kCloudCoreChannel);
    cloud.failNext(QStringLiteral("initializeApp"), 1);
    FakeChannel remote(&messenger, RemoteConfigService::kChannel);
    RemoteConfigService service;
    RemoteConfigService::setInstance(&service);
    TelemetryService telemetry;
    TelemetryService::setInstance(&telemetry);
    QTest::ignoreMessage(QtWarningMsg,
                         "⚠️ Firebase not configured for Web/Desktop. Skipping Firebase initialization.");
    await(startUp(&messenger));
    QVERIFY(remote.calls().isEmpty());
    QCOMPARE(service.settings(), AppSettingsModel{});
    QVERIFY(telemetry.isInitialized());
  }
};

VELTO_TEST_CLASS(RemoteConfigTest);
#include "remote_config_test.moc"
