#include "core/bloc/bloc.h"
#include "core/bloc/guarded_request.h"
#include "core/utils/await_guard.h"
#include "core/utils/detach.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <qcoro/qcorotimer.h>
#include <QTest>

#include <functional>
#include <stdexcept>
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

// The requests of the guarded-request test (a named namespace: the suite is built as one unit).
namespace guarded_request_cases {

// What a guarded request reported to its owner.
struct Outcome {
  QString said;  // "done 7", "done", "failed: <message>", or empty: nothing
};

// The requests a holder makes, each ending its own way after a short wait. `end` runs before the
// request settles: it is where the holder goes away or is reset meanwhile.
QCoro::Task<int> answerLater(int value, std::function<void()> end) {
  co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  end();
  co_return value;
}
QCoro::Task<> doneLater(std::function<void()> end) {
  co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  end();
}
QCoro::Task<int> failLater(std::function<void()> end) {
  co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  end();
  throw std::runtime_error("the task failed");
}
// Throws when called, before there is any task to await (as a fake repository may).
QCoro::Task<int> refuseAtOnce(std::function<void()> end) {
  end();
  throw std::runtime_error("the call failed");
}

enum class Request { kValue, kNoValue, kTaskThrows, kCallThrows };
enum class End { kNever, kRenewed, kSuperseded, kOwnerGone };

QCoro::Task<> requestOnce(AwaitGuard guard, Request kind, std::function<void()> end, Outcome* outcome) {
  auto failed = [outcome](const std::exception_ptr& failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      outcome->said = QStringLiteral("failed: ") + QString::fromUtf8(error.what());
    }
  };
  if (kind == Request::kNoValue) {
    auto call = [end] { return doneLater(end); };
    auto done = [outcome] { outcome->said = QStringLiteral("done"); };
    co_await guardedRequest(std::move(guard), std::move(call), std::move(done), std::move(failed));
    co_return;
  }
  auto call = [kind, end] {
    if (kind == Request::kTaskThrows) {
      return failLater(end);
    }
    if (kind == Request::kCallThrows) {
      return refuseAtOnce(end);
    }
    return answerLater(7, end);
  };
  auto done = [outcome](int value) { outcome->said = QStringLiteral("done %1").arg(value); };
  co_await guardedRequest(std::move(guard), std::move(call), std::move(done), std::move(failed));
}

}  // namespace guarded_request_cases

Q_DECLARE_METATYPE(guarded_request_cases::Request)
Q_DECLARE_METATYPE(guarded_request_cases::End)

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

  // A request and its outcome: the call is made inside the try, so a call that throws before its
  // task exists is reported as a failure like a task that throws; once the owner's guard has
  // ended (reset, a newer request, the owner gone) nothing is reported, whatever the outcome.
  void guardedRequestReportsOnlyWhileTheGuardHolds_data() {
    using namespace guarded_request_cases;
    QTest::addColumn<Request>("kind");
    QTest::addColumn<End>("ending");
    QTest::addColumn<QString>("said");
    QTest::newRow("value") << Request::kValue << End::kNever << QStringLiteral("done 7");
    QTest::newRow("no value") << Request::kNoValue << End::kNever << QStringLiteral("done");
    QTest::newRow("task throws") << Request::kTaskThrows << End::kNever << QStringLiteral("failed: the task failed");
    QTest::newRow("call throws") << Request::kCallThrows << End::kNever << QStringLiteral("failed: the call failed");
    QTest::newRow("value, reset") << Request::kValue << End::kRenewed << QString();
    QTest::newRow("no value, owner gone") << Request::kNoValue << End::kOwnerGone << QString();
    QTest::newRow("task throws, newer request") << Request::kTaskThrows << End::kSuperseded << QString();
    QTest::newRow("call throws, reset") << Request::kCallThrows << End::kRenewed << QString();
    QTest::newRow("call throws, owner gone") << Request::kCallThrows << End::kOwnerGone << QString();
  }
  void guardedRequestReportsOnlyWhileTheGuardHolds() {
    using namespace guarded_request_cases;
    QFETCH(Request, kind);
    QFETCH(End, ending);
    QFETCH(QString, said);
    auto scope = std::make_unique<AwaitScope>();
    const AwaitGuard guard = scope->newest();
    AwaitScope* owner = scope.get();
    std::function<void()> end = [&scope, owner, ending] {
      switch (ending) {
        case End::kNever:
          break;
        case End::kRenewed:
          owner->renew();
          break;
        case End::kSuperseded:
          owner->newest();
          break;
        case End::kOwnerGone:
          scope.reset();
          break;
      }
    };
    Outcome outcome;
    test::await(requestOnce(guard, kind, std::move(end), &outcome));
    QCOMPARE(outcome.said, said);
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
