#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "core/utils/detach.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <QTest>

#include <variant>

using namespace velto;

namespace {

struct Ping {
  bool operator==(const Ping&) const = default;
};
struct Forgotten {
  bool operator==(const Forgotten&) const = default;
};
using ProbeEvent = std::variant<Ping, Forgotten>;
using ProbeState = int;

// A state holder with a handler for Ping only.
class ProbeBloc : public Bloc<ProbeEvent, ProbeState> {
 public:
  ProbeBloc() : Bloc(0) { on<Ping>(&ProbeBloc::onPing); }

 private:
  QCoro::Task<> onPing(Ping) {
    emit(state() + 1);
    co_return;
  }
};

struct Report {
  QString holder;
  QString event;
};

}  // namespace

class BlocTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanup() { test::setUnhandledEventsFail(true); }

  // Newest request wins, lane by lane: a newer request of a lane ends the older ones of that lane
  // and their follow-up pages, never the plain guards or other lanes; renew() and the owner's end
  // end everything.
  void awaitScopeNewestWins() {
    auto scope = std::make_unique<AwaitScope>();
    const AwaitGuard save = scope->guard();
    const AwaitGuard firstFetch = scope->newest();
    const AwaitGuard firstPage = scope->underNewest();
    const AwaitGuard tables = scope->newest(1);
    QVERIFY(save && firstFetch && firstPage && tables);

    const AwaitGuard secondFetch = scope->newest();
    QVERIFY(!firstFetch);
    QVERIFY(!firstPage);
    QVERIFY(secondFetch);
    QVERIFY(save);
    QVERIFY(tables);
    const AwaitGuard secondPage = scope->underNewest();
    QVERIFY(secondPage);
    QVERIFY(secondFetch);  // a page starts no request of its own

    const AwaitGuard unusedLane = scope->underNewest(5);
    QVERIFY(unusedLane);

    scope->renew();
    QVERIFY(!save && !secondFetch && !secondPage && !tables && !unusedLane);
    const AwaitGuard afterReset = scope->newest();
    const AwaitGuard plainAfterReset = scope->guard();
    QVERIFY(afterReset && plainAfterReset);

    scope.reset();
    QVERIFY(!afterReset && !plainAfterReset);
  }

  // An event without a handler is reported by name (developer-log warning and the observer, which
  // fails the test everywhere else) instead of vanishing.
  void unhandledEventIsReported() {
    static QList<Report> reports;
    reports.clear();
    setUnhandledEventObserver([](const QString& holder, const QString& event) { reports.append({holder, event}); });
    ProbeBloc bloc;
    bloc.add(Ping{});
    QCOMPARE(bloc.state(), 1);
    QVERIFY(reports.isEmpty());

    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("unhandled event: .*ProbeBloc has no handler for .*Forgotten")));
    bloc.add(Forgotten{});
    QCOMPARE(bloc.state(), 1);
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().holder.endsWith(QStringLiteral("ProbeBloc")), qPrintable(reports.first().holder));
    QVERIFY2(reports.first().event.endsWith(QStringLiteral("Forgotten")), qPrintable(reports.first().event));
  }
};

VELTO_TEST_CLASS(BlocTest);

#include "bloc_test.moc"
