/*
 * Checks how the connectivity plugin turns network state into a list of kinds such as "ethernet"
 * or "wifi", and how it reports changes. Two table tests feed the static mapping functions
 * directly, one with interface states and one with the answer of Qt's network information. The
 * others go through the channel, and all but one replace the kinds source, so that the real
 * network plays no part. In those a change takes two steps: the test alters what the source
 * returns, then calls recheck(), which compares and reports.
 */
#include "connectivity/connectivity_plugin.h"
#include "plugin_host.h"
#include "support/fake_channel.h"
#include "support/test_registry.h"

#include <QTest>

using namespace velto;
using plugins::ConnectivityPlugin;

namespace {
using Flags = QNetworkInterface::InterfaceFlags;
// Both flags together make an interface usable; a row below sets IsUp alone and expects "none".
const Flags kUp = Flags(QNetworkInterface::IsUp) | QNetworkInterface::IsRunning;

std::unique_ptr<test::PluginHost> makeConnectivityHost() {
  return std::make_unique<test::PluginHost>(ConnectivityPlugin::kRegistrationName,
                                            &ConnectivityPluginRegisterWithRegistrar,
                                            QString::fromLatin1(ConnectivityPlugin::kChannel));
}

}  // namespace

// Lets the list travel through a QVariant, which addColumn and QFETCH rely on. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(QList<ConnectivityPlugin::InterfaceState>)

class ConnectivityTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void interfaces_data() {
    QTest::addColumn<QList<ConnectivityPlugin::InterfaceState>>("interfaces");
    QTest::addColumn<QStringList>("kinds");
    // The last member tells whether the interface has an address. Loopback is up, running and
    // addressed here, so its type or flag is what must rule it out.
    const ConnectivityPlugin::InterfaceState loopback{QNetworkInterface::Loopback, kUp | QNetworkInterface::IsLoopBack,
                                                      true};
    const ConnectivityPlugin::InterfaceState ethernet{QNetworkInterface::Ethernet, kUp, true};
    const ConnectivityPlugin::InterfaceState wifi{QNetworkInterface::Wifi, kUp, true};
    QTest::newRow("nothing") << QList<ConnectivityPlugin::InterfaceState>{} << QStringList{"none"};
    QTest::newRow("loopback only") << QList{loopback} << QStringList{"none"};
    QTest::newRow("ethernet") << QList{loopback, ethernet} << QStringList{"ethernet"};
    // Wifi comes first and twice, yet the result names it once and after ethernet: the order of
    // the interfaces does not show through.
    QTest::newRow("wifi and ethernet, fixed order") << QList{wifi, ethernet, wifi} << QStringList{"ethernet", "wifi"};
    QTest::newRow("up but not running") << QList{ConnectivityPlugin::InterfaceState{
                                               QNetworkInterface::Wifi, Flags(QNetworkInterface::IsUp), true}}
                                        << QStringList{"none"};
    QTest::newRow("no address") << QList{ConnectivityPlugin::InterfaceState{QNetworkInterface::Ethernet, kUp, false}}
                                << QStringList{"none"};
    // A virtual interface is reported as "vpn", while a type Qt cannot name still counts as a
    // connection, "other".
    QTest::newRow("tunnel") << QList{ConnectivityPlugin::InterfaceState{QNetworkInterface::Virtual, kUp, true}}
                            << QStringList{"vpn"};
    QTest::newRow("unknown type") << QList{ConnectivityPlugin::InterfaceState{QNetworkInterface::Unknown, kUp, true}}
                                  << QStringList{"other"};
  }

  void interfaces() {
    QFETCH(QList<ConnectivityPlugin::InterfaceState>, interfaces);
    QFETCH(QStringList, kinds);
    QCOMPARE(ConnectivityPlugin::kindsFromInterfaces(interfaces), kinds);
  }

  void backend_data() {
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    QTest::addColumn<R>("reachability");
    QTest::addColumn<M>("medium");
    QTest::addColumn<QStringList>("interfaceKinds");
    QTest::addColumn<QStringList>("kinds");
    // Disconnected outweighs both the medium and the interfaces, which each say ethernet here.
    QTest::newRow("disconnected") << R::Disconnected << M::Ethernet << QStringList{"ethernet"} << QStringList{"none"};
    // A known medium wins over the interface list: wifi is the answer although the interfaces say
    // ethernet.
    QTest::newRow("online on wifi") << R::Online << M::WiFi << QStringList{"ethernet"} << QStringList{"wifi"};
    QTest::newRow("local network, cellular") << R::Local << M::Cellular << QStringList{"none"} << QStringList{"mobile"};
    QTest::newRow("medium unknown: interfaces")
        << R::Online << M::Unknown << QStringList{"ethernet", "wifi"} << QStringList{"ethernet", "wifi"};
    // The network is reachable, so "none" from the interfaces would contradict it; the answer
    // becomes "other".
    QTest::newRow("medium unknown, no interface")
        << R::Site << M::Unknown << QStringList{"none"} << QStringList{"other"};
    // An empty list means that this source cannot tell, which differs from "none", a definite lack
    // of connection.
    QTest::newRow("reachability unknown") << R::Unknown << M::WiFi << QStringList{"wifi"} << QStringList{};
  }

  void backend() {
    QFETCH(QNetworkInformation::Reachability, reachability);
    QFETCH(QNetworkInformation::TransportMedium, medium);
    QFETCH(QStringList, interfaceKinds);
    QFETCH(QStringList, kinds);
    QCOMPARE(ConnectivityPlugin::kindsFromBackend(reachability, medium, interfaceKinds), kinds);
  }

  // The platform's answer is a non-empty list of known kinds, with "none" only alone.
  void checkOnThisMachine() {
    auto host = makeConnectivityHost();
    // Uses the real source, so the result depends on the machine. The checks hold for any network
    // state, even offline.
    const QStringList kinds = host->call(QStringLiteral("check")).toStringList();
    QVERIFY(!kinds.isEmpty());
    const QStringList known{"ethernet", "wifi", "mobile", "bluetooth", "vpn", "other", "none"};
    for (const QString& kind : kinds) {
      QVERIFY2(known.contains(kind), qPrintable(kind));
    }
    QVERIFY(!kinds.contains(QStringLiteral("none")) || kinds.size() == 1);
  }

  void waitForChange() {
    auto host = makeConnectivityHost();
    QStringList platform{QStringLiteral("wifi")};
    ConnectivityPlugin* plugin = host->plugin<ConnectivityPlugin>();
    // Captured by reference, so assigning to platform later changes what the plugin sees at the
    // next recheck().
    plugin->setKindsSource([&platform] { return platform; });
    QCOMPARE(host->call(QStringLiteral("check")).toStringList(), QStringList{"wifi"});

    // Already different from what the caller knows: answered at once.
    QCOMPARE(host->call(QStringLiteral("waitForChange"), QVariantMap{{QStringLiteral("known"), QStringList{"none"}}})
                 .toStringList(),
             QStringList{"wifi"});

    // Without "known" there is nothing to differ from, so the call stays open until a change.
    auto call = test::startCall(host->channel(), QStringLiteral("waitForChange"), QVariantMap{});
    QTest::qWait(30);
    QVERIFY(!call->done);
    // One wait at a time: the second is refused and the first stays pending, as the checks after
    // it show.
    VELTO_EXPECT_ERROR(host->error(QStringLiteral("waitForChange")), "already-waiting");
    plugin->recheck();  // nothing changed
    QTest::qWait(10);
    QVERIFY(!call->done);

    platform = {QStringLiteral("none")};
    plugin->recheck();
    // The open call is answered with the new list, not merely with the news that something
    // changed.
    QVERIFY(test::waitUntil([&] { return call->done; }));
    QCOMPARE(call->answer.toStringList(), QStringList{"none"});
  }

  void cancelEndsTheWait() {
    auto host = makeConnectivityHost();
    host->plugin<ConnectivityPlugin>()->setKindsSource([] { return QStringList{QStringLiteral("ethernet")}; });
    auto call = test::startCall(host->channel(), QStringLiteral("waitForChange"), QVariantMap{});
    QTest::qWait(20);
    QVERIFY(!call->done);
    host->call(QStringLiteral("cancel"));
    QVERIFY(test::waitUntil([&] { return call->done; }));
    // A null answer sets a cancelled wait apart from a change, which brings a list.
    QVERIFY(call->answer.isNull());
  }

  // While listening, each change is sent to the application's events channel; after cancel none.
  void listenSendsChanges() {
    auto host = makeConnectivityHost();
    test::FakeChannel events(host->messenger(), QString::fromLatin1(ConnectivityPlugin::kEventsChannel));
    // Answers the plugin's call with null; the fake channel keeps the count and the arguments for
    // the checks below.
    events.on(QStringLiteral("changed"), [](const QVariant&) { return QVariant(); });
    QStringList platform{QStringLiteral("ethernet")};
    ConnectivityPlugin* plugin = host->plugin<ConnectivityPlugin>();
    plugin->setKindsSource([&platform] { return platform; });

    // The answer to listen already holds the current kinds, so the recheck that follows has no
    // change to send.
    QCOMPARE(host->call(QStringLiteral("listen")).toStringList(), QStringList{"ethernet"});
    plugin->recheck();
    platform = {QStringLiteral("wifi"), QStringLiteral("ethernet")};
    plugin->recheck();
    // Two rechecks have run but one event is expected, from the second. Its list arrives as
    // ethernet, wifi although the source gave wifi first.
    QVERIFY(test::waitUntil([&] { return events.callCount(QStringLiteral("changed")) == 1; }));
    QCOMPARE(events.calls().first().second.toStringList(), (QStringList{"ethernet", "wifi"}));

    host->call(QStringLiteral("cancel"));
    platform = {QStringLiteral("none")};
    plugin->recheck();
    // Gives a wrongly sent event time to arrive before the count is compared.
    QTest::qWait(20);
    QCOMPARE(events.callCount(QStringLiteral("changed")), 1);
  }
};

VELTO_TEST_CLASS(ConnectivityTest);
#include "connectivity_test.moc"
