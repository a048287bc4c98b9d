/*
 * Exercises how the online state is worked out from two sources, the platform's list of connection
 * kinds and a connection probe to the API host, and how that state reaches listeners and guarded
 * actions. A fake channel answers for the platform and a local host counts or stalls connections,
 * so both sources can be set independently. Where time matters, the fake clock is put in scope
 * before any service is created and is moved by hand, which lets the probe's limit and the reuse
 * period be checked to the millisecond. Waits with a short limit prove that something does not
 * happen.
 */
#include "core/services/connectivity_service.h"
#include "core/services/connectivity_guard.h"
#include "core/utils/detach.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/net_fixtures.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using velto::ConnectivityGuard;
using velto::ConnectivityService;
using velto::ProbeTarget;
using velto::test::ApiHost;
using velto::test::await;
using velto::test::ConnectivityFixture;
using velto::test::FakeClock;
using velto::test::HangingHost;
using velto::test::waitUntil;
using namespace std::chrono_literals;

class ConnectivityServiceTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // An explicit port wins; otherwise the scheme decides, with wss treated like https.
  void probeTargetTakesThePortFromTheEndpoint_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("https default") << "https://api.example.com/graphql"
                                   << "api.example.com" << 443;
    QTest::newRow("https explicit") << "https://api.example.com:8443/graphql"
                                    << "api.example.com" << 8443;
    QTest::newRow("http default") << "http://api.example.com/graphql"
                                  << "api.example.com" << 80;
    QTest::newRow("http explicit") << "http://127.0.0.1:4000/graphql"
                                   << "127.0.0.1" << 4000;
    QTest::newRow("wss default") << "wss://api.example.com/ws"
                                 << "api.example.com" << 443;
    // QUrl lower-cases scheme and host while parsing, hence the lower-case host expected here.
    QTest::newRow("upper-case scheme") << "HTTPS://API.example.com/"
                                       << "api.example.com" << 443;
  }
  void probeTargetTakesThePortFromTheEndpoint() {
    QFETCH(QString, endpoint);
    QFETCH(QString, host);
    QFETCH(int, port);
    // The parentheses round the braced value are needed: the preprocessor would otherwise split
    // the macro's arguments at its comma.
    QCOMPARE(ConnectivityService::probeTargetFor(QUrl(endpoint)), (ProbeTarget{host, static_cast<quint16>(port)}));
  }

  // Kinds other than "none" lead to a probe, even when "none" stands beside them; without one the
  // answer is offline and the host is not contacted.
  void checkNowCombinesPlatformAndProbe_data() {
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("probes");
    QTest::newRow("only none: no probe") << QStringList{"none"} << true << false << 0;
    QTest::newRow("empty list: no probe") << QStringList{} << true << false << 0;
    QTest::newRow("wifi, host answers") << QStringList{"wifi"} << true << true << 1;
    QTest::newRow("ethernet beside none") << QStringList{"none", "ethernet"} << true << true << 1;
    // The 0 is not compared, since connections are counted only for a listening host.
    QTest::newRow("wifi, host refuses") << QStringList{"wifi"} << false << false << 0;
  }
  void checkNowCombinesPlatformAndProbe() {
    QFETCH(QStringList, kinds);
    QFETCH(bool, listening);
    QFETCH(bool, online);
    QFETCH(int, probes);
    FakeClock clock;
    FakeClock::Scope scope(clock);
    ApiHost host;
    if (!listening) {
      host.refuse();
    }
    ConnectivityFixture fixture(host.endpoint(), kinds);
    // Attached after the fixture is built, so the single signal expected below belongs to the
    // explicit check. The offline rows expect one too, although the service already starts
    // offline: a check publishes its result even when the state stays the same.
    QSignalSpy published(fixture.service.get(), &ConnectivityService::onConnectivityChanged);
    // Checks made at start may already have connected, so only the difference from this count
    // matters.
    const int before = host.connections();
    clock.advance(10s);  // past the reuse period of the checks made at start
    QCOMPARE(await(fixture.service->checkNow()), online);
    QCOMPARE(fixture.service->isOnline(), online);
    QCOMPARE(published.size(), 1);
    QCOMPARE(published.at(0).at(0).toBool(), online);
    if (listening) {
      QVERIFY(waitUntil([&] { return host.connections() - before == probes; }));
    }
  }

  // Builds the service directly instead of through the fixture, so that the spy is attached before
  // the first result is published. That result must arrive asynchronously: right after
  // construction the state is still offline.
  void startsOfflineAndPublishesTheFirstCheck() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    ApiHost host;
    velto::engine::Messenger messenger;
    velto::test::FakeChannel channel(&messenger, QStringLiteral("velto/connectivity"));
    channel.on(QStringLiteral("check"), [](const QVariant&) { return QVariant(QStringList{"ethernet"}); });
    ConnectivityService service(&messenger, host.endpoint());
    QSignalSpy published(&service, &ConnectivityService::onConnectivityChanged);
    QCOMPARE(service.isOnline(), false);
    QVERIFY(waitUntil([&] { return published.size() == 1; }));
    QCOMPARE(published.at(0).at(0).toBool(), true);
    QVERIFY(service.isOnline());
    // The plugin without change events ("listen" missing) is tolerated.
    QCOMPARE(channel.callCount(QStringLiteral("listen")), 1);
  }

  void failureOfTheFirstCheckGoesToTheErrorReporter() {
    QStringList reported;
    velto::setUnhandledErrorReporter([&](const QString& description, const QString&) { reported << description; });
    ApiHost host;
    velto::engine::Messenger messenger;
    velto::test::FakeChannel channel(&messenger, QStringLiteral("velto/connectivity"));
    // Two failures are needed: the check started by the constructor uses up the first, the
    // explicit checkNow below the second.
    channel.failNext(QStringLiteral("check"), 2);
    ConnectivityService service(&messenger, host.endpoint());
    QVERIFY(waitUntil([&] { return !reported.isEmpty(); }));
    QVERIFY(reported.first().contains(QStringLiteral("check failed")));
    // A caller of checkNow receives the failure itself.
    QVERIFY_THROWS_EXCEPTION(velto::engine::ChannelError, await(service.checkNow()));
    // The reporter is global and its lambda refers to the local list, so it is removed before that
    // list goes out of scope.
    velto::setUnhandledErrorReporter(nullptr);
  }

  void probeGivesUpAfterTwoSeconds() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    HangingHost host;
    // With "none" the fixture's own service has no reason to probe this endpoint; the kinds change
    // to wifi only for the second service, which is the one under test.
    ConnectivityFixture fixture(QUrl(QStringLiteral("http://127.0.0.1:9/")), {QStringLiteral("none")});
    fixture.setKinds({QStringLiteral("wifi")});
    ConnectivityService service(&fixture.messenger(), host.endpoint());
    clock.advance(1s);  // the check started at construction gives up too
    clock.advance(1s);
    // Started without awaiting, because the probe ends only when the clock is advanced further
    // down.
    const auto check = velto::test::start(service.checkNow());
    // Gives the probe real time to get under way before the clock moves, and shows that it does
    // not end by itself.
    QVERIFY(!waitUntil([&] { return check->done; }, 200ms));
    clock.advance(1999ms);
    QVERIFY(!check->done);
    clock.advance(1ms);
    QVERIFY(waitUntil([&] { return check->done; }));
    // Running out of time counts as an offline answer, not as a failure: 1999 ms leaves the check
    // pending, 2000 ms completes it with false.
    QVERIFY(!check->error);
    QCOMPARE(*check->value, false);
    QCOMPARE(service.isOnline(), false);
  }

  // The period runs from the probe and is not extended by reuse. With the probe at 10 s, the calls
  // at 13 s and 14.999 s reuse it and the call at 15 s connects again; had the call at 13 s
  // renewed the period, it would last until 18 s.
  void goodResultIsReusedForFiveSeconds() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    ApiHost host;
    ConnectivityFixture fixture(host.endpoint());
    clock.advance(10s);
    QVERIFY(await(fixture.service->checkNow()));
    // The host may notice the connection later than the caller gets its answer, so the baseline is
    // taken only after it has been seen.
    QVERIFY(waitUntil([&] { return host.connections() >= 1; }));
    const int afterFirst = host.connections();

    clock.advance(3s);
    QVERIFY(await(fixture.service->checkNow()));
    clock.advance(1999ms);  // 4.999 s after the probe: still reused
    QVERIFY(await(fixture.service->checkNow()));
    QVERIFY(!waitUntil([&] { return host.connections() > afterFirst; }, 200ms));

    clock.advance(1ms);  // exactly 5 s: probes again
    QVERIFY(await(fixture.service->checkNow()));
    QVERIFY(waitUntil([&] { return host.connections() == afterFirst + 1; }));
  }

  void offlineResultEndsTheReuse() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    ApiHost host;
    ConnectivityFixture fixture(host.endpoint());
    clock.advance(10s);
    QVERIFY(await(fixture.service->checkNow()));
    fixture.setKinds({QStringLiteral("none")});
    clock.advance(1s);
    QVERIFY(!await(fixture.service->checkNow()));
    fixture.setKinds({QStringLiteral("wifi")});
    // A refusing host tells the two cases apart: a fresh probe gives false, while reusing the
    // earlier good result would give true.
    host.refuse();
    clock.advance(1s);  // 2 s after a good probe, but the published state is offline: probe again
    QVERIFY(!await(fixture.service->checkNow()));
  }

  // Repeats are recognised by the list of kinds, not by the resulting state: the same list again
  // is dropped, while a different list that is online as before still produces a signal.
  void platformChangesArePublished() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    ApiHost host;
    ConnectivityFixture fixture(host.endpoint());
    QSignalSpy published(fixture.service.get(), &ConnectivityService::onConnectivityChanged);

    QVERIFY(fixture.platformChanged({QStringLiteral("none")}));
    QCOMPARE(published.size(), 1);
    QCOMPARE(published.at(0).at(0).toBool(), false);

    // A repeated list is one change: nothing happens.
    await(fixture.messenger().invoke(QStringLiteral("velto/connectivity/events"), QStringLiteral("changed"),
                                     QVariant(QStringList{"none"})));
    QVERIFY(!waitUntil([&] { return published.size() > 1; }, 100ms));

    QVERIFY(fixture.platformChanged({QStringLiteral("wifi")}));
    QCOMPARE(published.size(), 2);
    QCOMPARE(published.at(1).at(0).toBool(), true);

    // A probe with the same result as before is still published.
    QVERIFY(fixture.platformChanged({QStringLiteral("wifi"), QStringLiteral("ethernet")}));
    QCOMPARE(published.size(), 3);
    QCOMPARE(published.at(2).at(0).toBool(), true);
  }

  // The guard returns the answer in every case here, but passes the message on only when the
  // action is refused and the screen is still there and not hidden.
  void guardRefusesOfflineActions() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    ApiHost host;
    ConnectivityFixture fixture(host.endpoint());
    QStringList shown;
    auto show = [&](const QString& message) { shown << message; };

    // A plain QObject has no "visible" property, and the message below still appears: only an
    // explicit false counts as hidden.
    QObject screen;
    QVERIFY(await(ConnectivityGuard::check(fixture.service.get(), &screen, show)));
    QVERIFY(shown.isEmpty());

    fixture.setKinds({QStringLiteral("none")});
    // The clock has not moved since the good answer, so a recent success does not outlast the loss
    // of the platform's connection.
    QVERIFY(!await(ConnectivityGuard::check(fixture.service.get(), &screen, show)));
    QCOMPARE(shown, QStringList{"You're offline. This action is not available without an internet connection."});

    // A screen that was closed, or is hidden, gets the answer without a message.
    shown.clear();
    QObject hidden;
    hidden.setProperty("visible", false);
    QVERIFY(!await(ConnectivityGuard::check(fixture.service.get(), &hidden, show)));
    auto closed = std::make_unique<QObject>();
    // QPointer becomes null when its object is destroyed, so the guard receives a null screen
    // after the reset.
    QPointer<QObject> closedScreen(closed.get());
    closed.reset();
    QVERIFY(!await(ConnectivityGuard::check(fixture.service.get(), closedScreen, show)));
    QVERIFY(shown.isEmpty());
  }
};

// The moc include has to stay below the class, because the Q_OBJECT class is defined in this
// source file and its generated code needs the full definition.
VELTO_TEST_CLASS(ConnectivityServiceTest);
#include "connectivity_service_test.moc"
