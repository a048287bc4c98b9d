// The order's bill state holder: a lookup answered with a bill or without one, a failed lookup that
// must not read as "no bill", cancellation, and answers overtaken by a newer request.
#include "blocs/order_bill_bloc/order_bill_bloc.h"
#include "state_text.h"
#include "support/await.h"
#include "support/checkout_fakes.h"
#include "support/test_registry.h"

#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

// Drives an OrderBillBloc against a fake billing repository and checks both the states it emits
// and the calls it makes. Each test queues answers in the fake, adds events to the bloc and
// compares the recorded state history. A fresh scene per test or data row keeps queued answers,
// call log and history from leaking. Answers must be queued before the request that uses them can
// finish.
struct OrderBillScene : RepoBase {
  // Must stay above bloc: members are built in declaration order and destroyed in reverse, so the
  // bloc's repository outlives it.
  FakeBillingRepo repo{graphql};
  OrderBillBloc bloc{repo};
  QList<OrderBillState> seen;

  OrderBillScene() {
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [this] { seen << bloc.state(); });
  }
  void runUntil(OrderBillEvent event, qsizetype states) {
    // Counted before the event is added, since a handler may emit before add returns; counting
    // later would miss those states and wait for too many.
    const qsizetype before = seen.size();
    bloc.add(std::move(event));
    QVERIFY(waitUntil([&] { return seen.size() >= before + states; }));
  }
};

}  // namespace

class OrderBillBlocTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void lookup_data() {
    QTest::addColumn<int>("answer");  // 0 a bill, 1 no bill, 2 a failure
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("offersCheckout");
    QTest::newRow("billed order") << 0 << "OrderBillState.loaded(bill: 7)" << false;
    QTest::newRow("order without bill") << 1 << "OrderBillState.loaded(bill: null)" << true;
    // A failure must not offer checkout: the order may have a bill that the lookup could not
    // fetch.
    QTest::newRow("lookup fails offline")
        << 2 << "OrderBillState.fetchFailed(message: Network error. Please check your internet connection.)" << false;
  }
  void lookup() {
    QFETCH(int, answer);
    QFETCH(QString, last);
    QFETCH(bool, offersCheckout);
    OrderBillScene scene;
    if (answer == 0) {
      scene.repo.lookups.push_back({std::optional<BillModel>(sampleBill(7, QStringLiteral("u-1"))), std::nullopt});
    } else if (answer == 1) {
      // The typed empty optional means the lookup succeeded and found nothing; the failure case
      // passes a bare nullopt with a message instead.
      scene.repo.lookups.push_back({std::optional<BillModel>(std::nullopt), std::nullopt});
    } else {
      scene.repo.lookups.push_back(
          {std::nullopt, QStringLiteral("Network error. Please check your internet connection.")});
    }
    scene.runUntil(FetchBillForOrder{QStringLiteral("u-1"), 1}, 2);
    // Checked before indexing, so a short history fails here rather than reading past the end.
    QCOMPARE(scene.seen.size(), 2);
    QCOMPARE(toString(scene.seen[0]), QStringLiteral("OrderBillState.loading()"));
    QCOMPARE(toString(scene.seen[1]), last);
    QCOMPARE(orderHasNoBill(scene.bloc.state()), offersCheckout);
    QCOMPARE(scene.repo.calls, QStringList{QStringLiteral("lookup u-1 1")});
  }

  // The history must be loading, no bill, loading, no bill: a repeated fetch may not be skipped
  // because its result equals the last one.
  void sameOrderTwiceEmitsBothTimes() {
    OrderBillScene scene;
    scene.repo.lookups.push_back({std::optional<BillModel>(std::nullopt), std::nullopt});
    scene.repo.lookups.push_back({std::optional<BillModel>(std::nullopt), std::nullopt});
    scene.runUntil(FetchBillForOrder{QStringLiteral("u-1"), 1}, 2);
    scene.runUntil(FetchBillForOrder{QStringLiteral("u-1"), 1}, 2);
    QCOMPARE(scene.seen.size(), 4);
    QVERIFY(std::holds_alternative<OrderBillLoading>(scene.seen[2]));
    QVERIFY(orderHasNoBill(scene.seen[3]));
  }

  void cancellationThenFailureThenFetch() {
    OrderBillScene scene;
    BillModel cancelled = sampleBill(7, QStringLiteral("u-1"), QStringLiteral("cancelled"));
    scene.repo.cancellations.push_back({cancelled, std::nullopt});
    // The success state is followed at once by a loaded state with the cancelled bill, so the bloc
    // does not rest on the success.
    scene.runUntil(CancelBill{7, QStringLiteral("Wrong table")}, 3);
    QCOMPARE(scene.seen.size(), 3);
    COMPARE_STATE(scene.seen[1], OrderBillState(OrderBillCancelSuccess{cancelled}));
    COMPARE_STATE(scene.seen[2], OrderBillState(OrderBillLoaded{cancelled}));
    QCOMPARE(scene.repo.calls.last(), QStringLiteral("cancel 7 Wrong table"));

    // A failure with a plain sentence shows it; a technical one shows the fallback.
    scene.repo.cancellations.push_back({std::nullopt, BillingRepo::kCancelFailed});
    scene.runUntil(CancelBill{7, QString()}, 2);
    COMPARE_STATE(scene.bloc.state(), OrderBillState(OrderBillError{QStringLiteral("Failed to cancel bill")}));
    scene.repo.cancellations.push_back({std::nullopt, QStringLiteral("type error at BillModel.id: null")});
    scene.runUntil(CancelBill{7, QString()}, 2);
    COMPARE_STATE(scene.bloc.state(), OrderBillState(OrderBillError{OrderBillBloc::kFallbackMessage}));

    scene.repo.lookups.push_back({std::optional<BillModel>(cancelled), std::nullopt});
    scene.runUntil(FetchBillForOrder{QStringLiteral("u-1"), 1}, 2);
    // A bill loaded by a lookup also carries the order's id, unlike the one left by the
    // cancellation above.
    COMPARE_STATE(scene.bloc.state(), OrderBillState(OrderBillLoaded{cancelled, QStringLiteral("u-1")}));
  }

  // A slow answer for the order left behind must not overwrite the answer for the order shown now.
  void overtakenLookupIsDropped() {
    OrderBillScene scene;
    scene.repo.lookupGate.closed = true;
    scene.repo.lookups.push_back({std::optional<BillModel>(sampleBill(7, QStringLiteral("u-a"))), std::nullopt});
    scene.bloc.add(FetchBillForOrder{QStringLiteral("u-a"), 1});
    // Makes sure the first lookup has reached the repository and hangs at the gate before the
    // second order is requested.
    QVERIFY(waitUntil([&] { return scene.repo.calls.size() == 1; }));
    scene.repo.lookups.push_back({std::optional<BillModel>(std::nullopt), std::nullopt});
    scene.bloc.add(FetchBillForOrder{QStringLiteral("u-b"), 1});
    QVERIFY(waitUntil([&] { return scene.repo.calls.size() == 2; }));
    scene.repo.lookupGate.open();
    QVERIFY(waitUntil([&] { return orderHasNoBill(scene.bloc.state()); }));
    // Leaves time for the overtaken answer to arrive; the wait above can end before it does.
    QTest::qWait(20);
    QVERIFY(orderHasNoBill(scene.bloc.state()));
    // Searches the whole history, because bill 7 shown briefly and then replaced would pass the
    // final-state check.
    for (const OrderBillState& state : scene.seen) {
      const auto* loaded = std::get_if<OrderBillLoaded>(&state);
      QVERIFY(!loaded || !loaded->bill);
    }
  }
};

VELTO_TEST_CLASS(OrderBillBlocTest);
#include "order_bill_bloc_test.moc"
