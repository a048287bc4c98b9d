/*
 * Checks which states SocketBloc goes through for connect and disconnect events and for app
 * lifecycle changes. BlocRig puts a SocketService between the bloc and a loopback websocket server
 * and logs the state changes and formatter calls. A test sets the inputs (token, network kinds,
 * lifecycle), triggers an event, waits for the log to grow and compares it with what it expects.
 */
#include "blocs/socket_bloc/socket_bloc.h"
#include "core/services/socket_service.h"
#include "fake_ws_server.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/net_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using velto::AppLifecycle;
using velto::AppLifecycleState;
using velto::SocketBloc;
using velto::SocketService;
using velto::test::ApiHost;
using velto::test::ConnectivityFixture;
using velto::test::FakeClock;
using velto::test::FakeWsServer;
using velto::test::readToken;
using velto::test::waitUntil;

namespace {

// Member order matters here: the service uses the connectivity fixture and the server's url, and
// the bloc is given pointers to the service and the lifecycle. The bloc is therefore declared
// after them and destroyed before them. The formatted list also comes before the bloc, whose
// formatter writes to it.
struct BlocRig {
  FakeClock clock;
  FakeClock::Scope scope{clock};
  ApiHost api;
  FakeWsServer server;
  // The service gets at this through a pointer, so a test can replace or clear it and the next
  // read sees the change.
  std::optional<QString> token = QStringLiteral("token-A");
  ConnectivityFixture connectivity;
  SocketService service;
  AppLifecycle lifecycle;
  QStringList formatted;  // "<failure> | <fallback>" for each call of the formatter
  SocketBloc bloc;
  QStringList states;

  explicit BlocRig(QStringList kinds)
      : connectivity(api.endpoint(), std::move(kinds)),
        service(
            connectivity.service.get(), [this] { return readToken(&token); }, server.url()),
        bloc(
            &service, [this](std::exception_ptr error, const QString& fallback) { return format(error, fallback); },
            &lifecycle) {
    // Connected once the bloc exists, so the log holds changes only and the initial state never
    // appears in it.
    QObject::connect(&bloc, &SocketBloc::stateChanged, [this] { states << velto::toString(bloc.state()); });
  }

  // Rethrowing is the way to reach the text inside an exception_ptr. The prefix on the result
  // marks it: a state reading "formatted: Failed to connect" shows that the bloc used the
  // formatter's answer and not the bare fallback.
  QString format(std::exception_ptr error, const QString& fallback) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      formatted << QStringLiteral("%1 | %2").arg(QString::fromUtf8(e.what()), fallback);
    }
    return QStringLiteral("formatted: ") + fallback;
  }
};

}  // namespace

class SocketBlocTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // In each row signedIn decides whether a token is stored, and an empty states list means that
  // the event must change nothing.
  void eventsLeadToStates_data() {
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("formatted");
    const QStringList online{"wifi"};
    const QStringList offline{"none"};
    // Expects the same two states as the online row, so connected does not mean here that a
    // network is present.
    QTest::newRow("sign-in offline") << offline << true << "connect"
                                     << QStringList{"SocketState.connecting()", "SocketState.connected()"}
                                     << QStringList{};
    QTest::newRow("sign-in online") << online << true << "connect"
                                    << QStringList{"SocketState.connecting()", "SocketState.connected()"}
                                    << QStringList{};
    QTest::newRow("sign-in without a stored token")
        << online << false << "connect"
        << QStringList{"SocketState.connecting()", "SocketState.error(message: formatted: Failed to connect)"}
        << QStringList{"Cannot connect: no auth token | Failed to connect"};
    // Returning to the foreground without a token still ends in connected, whereas the connect
    // event in the row above gives an error.
    QTest::newRow("foreground while signed out")
        << online << false << "resumed" << QStringList{"SocketState.connecting()", "SocketState.connected()"}
        << QStringList{};
    QTest::newRow("background") << online << true << "paused" << QStringList{} << QStringList{};
    QTest::newRow("inactive") << online << true << "inactive" << QStringList{} << QStringList{};
    QTest::newRow("hidden") << online << true << "hidden" << QStringList{} << QStringList{};
    QTest::newRow("sign-out") << online << true << "disconnect" << QStringList{"SocketState.disconnected()"}
                              << QStringList{};
  }
  void eventsLeadToStates() {
    QFETCH(QStringList, kinds);
    QFETCH(bool, signedIn);
    QFETCH(QString, event);
    QFETCH(QStringList, states);
    QFETCH(QStringList, formatted);
    BlocRig rig(kinds);
    if (!signedIn) {
      // Cleared before the event is triggered, so that the service already finds no token when it
      // connects.
      rig.token.reset();
    }
    QCOMPARE(velto::toString(rig.bloc.state()), QStringLiteral("SocketState.initial()"));
    if (event == QLatin1String("connect")) {
      rig.bloc.add(velto::SocketConnect{});
    } else if (event == QLatin1String("disconnect")) {
      rig.bloc.add(velto::SocketDisconnect{});
    } else if (event == QLatin1String("resumed")) {
      // Goes to paused first, so that resumed is a real change whatever state the lifecycle began
      // in.
      rig.lifecycle.setState(AppLifecycleState::paused);
      rig.lifecycle.setState(AppLifecycleState::resumed);
    } else {
      // Any other event name ends up as hidden, so a row with a new kind of event needs a branch
      // of its own.
      rig.lifecycle.setState(event == QLatin1String("paused")     ? AppLifecycleState::paused
                             : event == QLatin1String("inactive") ? AppLifecycleState::inactive
                                                                  : AppLifecycleState::hidden);
    }
    if (states.isEmpty()) {
      // Nothing can be waited for when no state is expected, so the test watches for 100 ms and
      // requires that none appears.
      QVERIFY(!waitUntil([&] { return !rig.states.isEmpty(); }, std::chrono::milliseconds(100)));
    } else {
      // Waits for at least the expected number; the comparison of the full lists below then
      // catches wrong or surplus states logged by that time.
      QVERIFY(waitUntil([&] { return rig.states.size() >= states.size(); }));
    }
    QCOMPARE(rig.states, states);
    QCOMPARE(rig.formatted, formatted);
  }

  void signOutThenSignInStartsTheServiceAgain() {
    BlocRig rig({"wifi"});
    // Gives the service something to send, without which the waits for "subscribe" would see
    // nothing. It is made only once, so the subscribe on connection 1 shows that it survives the
    // sign-out and is sent again.
    auto user = rig.service.subscribeToUser();
    rig.bloc.add(velto::SocketConnect{});
    QVERIFY(rig.server.waitFor(0, QStringLiteral("subscribe")));
    rig.bloc.add(velto::SocketDisconnect{});
    QVERIFY(rig.server.waitForClosed(0));
    // Sign-out disposes the service, yet the same object has to work again after the next connect.
    QVERIFY(rig.service.isDisposed());
    rig.token = QStringLiteral("token-B");
    rig.bloc.add(velto::SocketConnect{});
    QVERIFY(rig.server.waitFor(1, QStringLiteral("subscribe")));
    QCOMPARE(rig.states.last(), QStringLiteral("SocketState.connected()"));
  }

  void closedBlocNoLongerFollowsTheLifecycle() {
    BlocRig rig({"wifi"});
    // On an open bloc the same paused and resumed steps lead to connecting and connected, so an
    // empty log shows that close() ended the link to the lifecycle.
    rig.bloc.close();
    rig.lifecycle.setState(AppLifecycleState::paused);
    rig.lifecycle.setState(AppLifecycleState::resumed);
    QVERIFY(!waitUntil([&] { return !rig.states.isEmpty(); }, std::chrono::milliseconds(100)));
  }

  void eventTextForms() {
    QCOMPARE(velto::toString(velto::SocketEvent{velto::SocketAppLifecycleChanged{true}}),
             QStringLiteral("SocketEvent.appLifecycleChanged(isBackground: true)"));
    QCOMPARE(velto::toString(velto::SocketEvent{velto::SocketConnect{}}), QStringLiteral("SocketEvent.connect()"));
    // Two errors are equal only if their messages are, while states without data, like connected,
    // compare equal by kind.
    QVERIFY(velto::SocketState{velto::SocketError{"a"}} != velto::SocketState{velto::SocketError{"b"}});
    QVERIFY(velto::SocketState{velto::SocketConnected{}} == velto::SocketState{velto::SocketConnected{}});
  }
};

VELTO_TEST_CLASS(SocketBlocTest);
#include "socket_bloc_test.moc"
