/*
 * Drives the four order state holders end to end: a test adds an event to a holder, waits until
 * its state settles, then compares the recorded run of states with what the backend logged and
 * stored. Each test that needs a backend builds its own rig, which owns the connections the
 * holders borrow, so the rig has to be declared before them and outlive them. Faults posted to the
 * backend delay, hold or fail a named operation and must be in place before the request they are
 * meant for. Two data-driven tests need no backend and check plain conversions: payment input and
 * remaining-time text.
 */
#include "blocs/order_bloc/order_bloc.h"
#include "blocs/order_detail_bloc/order_detail_bloc.h"
#include "blocs/order_history_bloc/order_history_bloc.h"
#include "blocs/order_payment_bloc/order_payment_bloc.h"
#include "core/services/connectivity_service.h"
#include "core/services/socket_service.h"
#include "models/order_model/order_mapper.h"
#include "support/await.h"
#include "support/fake_channel.h"
#include "support/order_fixture.h"
#include "support/test_registry.h"

#include <QSet>
#include <QtTest>

#include <memory>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

namespace {

// The token is taken by value so that the coroutine frame holds its own copy; a reference could
// dangle once the task outlives the caller's string.
QCoro::Task<std::optional<QString>> tokenOf(QString token) { co_return std::optional<QString>(token); }

// The uuid is the key by which tests later find the order among the server's records, so each test
// passes its own. The two lines, 2 of 9100 and 1 of 9101, are what later checks of item counts,
// server lines and the total rest on.
OrderCreation createInput(const QString& uuid, qint64 branchId = 1) {
  OrderCreation input;
  input.branchId = branchId;
  input.orderTypeId = 1;
  input.customerName = QStringLiteral("Sita");
  input.tableIds = {5};
  input.uuid = uuid;
  input.items = {{9100, 2}, {9101, 1}};
  return input;
}

// Short forms of the states, enough to tell the transitions apart.
QString brief(const OrderState& state) {
  // The second placeholder is filled with an empty string when no refresh is running, so the same
  // branch reads "loaded(branch 1)" at rest and "loaded(branch 1, refreshing)" during a refresh.
  if (const auto* loaded = std::get_if<OrderLoaded>(&state)) {
    return QStringLiteral("loaded(branch %1%2)")
        .arg(loaded->branchId)
        .arg(loaded->isRefreshing ? QStringLiteral(", refreshing") : QString());
  }
  if (const auto* error = std::get_if<OrderError>(&state)) {
    return QStringLiteral("error(%1)").arg(error->message);
  }
  return std::holds_alternative<OrderLoading>(state) ? QStringLiteral("loading") : QStringLiteral("initial");
}

// Shows the number of orders instead of the branch, because the history tests tell their lists
// apart by size: an empty range reads "loaded(0)".
QString brief(const OrderHistoryState& state) {
  if (const auto* loaded = std::get_if<OrderHistoryLoaded>(&state)) {
    return QStringLiteral("loaded(%1%2)")
        .arg(loaded->orders.size())
        .arg(loaded->isRefreshing ? QStringLiteral(", refreshing") : QString());
  }
  if (const auto* error = std::get_if<OrderHistoryError>(&state)) {
    return QStringLiteral("error(%1)").arg(error->message);
  }
  return std::holds_alternative<OrderHistoryLoading>(state) ? QStringLiteral("loading") : QStringLiteral("initial");
}

// The type is chosen at compile time for each alternative of the variant. An alternative without a
// branch of its own reads as "initial", so a newly added state needs one here or the recorded
// transitions will mislead.
QString brief(const OrderDetailState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, OrderCreating>) {
          return QStringLiteral("creating");
        } else if constexpr (std::is_same_v<S, OrderDetailLoading>) {
          return QStringLiteral("loading");
        } else if constexpr (std::is_same_v<S, OrderCreateSuccess>) {
          return QStringLiteral("created");
        } else if constexpr (std::is_same_v<S, OrderDetailLoaded>) {
          return QStringLiteral("loaded(%1)").arg(apiValue(s.order.status));
        } else if constexpr (std::is_same_v<S, StatusUpdateSuccess>) {
          return QStringLiteral("success(%1)").arg(s.message);
        } else if constexpr (std::is_same_v<S, OrderDetailError>) {
          return QStringLiteral("error(%1)").arg(s.message);
        } else {
          return QStringLiteral("initial");
        }
      },
      state);
}

// A loaded state shows its success message after the count, as in "loaded(2, Payment refunded
// successfully)", which sets the state right after a change apart from the plain "loaded(2)" of
// the refetch. As above, an alternative without a branch reads as "initial".
QString brief(const OrderPaymentState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, OrderPaymentLoading>) {
          return QStringLiteral("loading");
        } else if constexpr (std::is_same_v<S, OrderPaymentLoaded>) {
          return QStringLiteral("loaded(%1%2)")
              .arg(s.payments.size())
              .arg(s.successMessage ? QStringLiteral(", ") + *s.successMessage : QString());
        } else if constexpr (std::is_same_v<S, OrderPaymentAddSuccess>) {
          return QStringLiteral("added");
        } else if constexpr (std::is_same_v<S, OrderPaymentError>) {
          return QStringLiteral("error(%1)").arg(s.message);
        } else {
          return QStringLiteral("initial");
        }
      },
      state);
}

// Collects the short form of every state signalled from now on, so it has to be called before the
// event whose transitions matter. The list belongs to the context: destroying the context ends the
// recording and frees the list, so callers must neither delete it nor use it after the rig is
// gone.
template <typename B>
QStringList* record(B& bloc, QObject* context) {
  auto* states = new QStringList;
  QObject::connect(&bloc, &BlocBase::stateChanged, context, [states, &bloc] { *states << brief(bloc.state()); });
  QObject::connect(context, &QObject::destroyed, [states] { delete states; });
  return states;
}

// The stand-in with the order repository, a websocket signed in as the demo owner, and the four
// holders over them.
struct HolderRig {
  // Members are destroyed in reverse order of declaration, and that order matters: the socket
  // holds a bare pointer to the connectivity service, and the channel is built on the stack's
  // messenger. The stack therefore comes first and goes last.
  test::OrderStack stack;
  std::unique_ptr<test::FakeChannel> connectivityChannel;
  std::unique_ptr<ConnectivityService> connectivity;
  std::unique_ptr<SocketService> socket;
  QObject context;

  // Brings the parts up in the order they depend on each other: stack, connectivity, then socket.
  // On failure it returns false with the reason in `why` and may leave the later pointers null,
  // which the destructor allows for.
  bool start(QString* why) {
    // The holders read the server's lists, not the store's read-back.
    stack.offlineCreation = false;
    stack.offlineSync = false;
    if (!stack.start(why)) {
      return false;
    }
    connectivityChannel =
        std::make_unique<test::FakeChannel>(&stack.messenger, QString::fromLatin1(ConnectivityService::kChannel));
    // The platform side of connectivity is answered here: "check" reports a wired network and
    // "listen" is merely acknowledged, so the outcome doesn't depend on the machine's own network
    // plugin.
    connectivityChannel->on(QStringLiteral("check"), [](const QVariant&) { return QVariant(QStringList{"ethernet"}); });
    connectivityChannel->on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
    connectivity = std::make_unique<ConnectivityService>(&stack.messenger, QUrl(stack.backend.mainUrl()));
    // A failed check ends the start here with a readable reason, instead of letting each later
    // wait run into its time limit.
    if (!await(connectivity->checkNow())) {
      *why = QStringLiteral("the stand-in is not reachable");
      return false;
    }
    // The provider captures its own copy of the token, so it can be called at any time without
    // reaching back into the rig.
    const QString token = stack.token;
    socket = std::make_unique<SocketService>(
        connectivity.get(), [token] { return tokenOf(token); }, QUrl(stack.backend.wsUrl()));
    await(socket->init());
    return true;
  }

  // The body runs before any member is destroyed, so the socket is disposed of while the
  // connectivity service and the stack still exist. The pointer is null when the start failed
  // early or was never reached.
  ~HolderRig() {
    if (socket) {
      socket->dispose();
    }
  }

  void fault(const QJsonObject& rule) { stack.backend.control("POST", QStringLiteral("/faults"), rule); }
  // Pushes a branch update and returns how many deliveries the server reports. Tests use the
  // number as a probe: 1 means one live subscription for that branch, 0 means none. An answer
  // without the field also reads as 0.
  int delivered(qint64 branchId, const QJsonObject& payload) {
    return stack.backend
        .control("POST", QStringLiteral("/push"),
                 QJsonObject{{"field", "BranchUpdate"}, {"branchId", branchId}, {"payload", payload}})
        .value(QStringLiteral("delivered"))
        .toInt();
  }
};

// The rig is declared outside the do block so that it lives to the end of the test function, and
// it must stand before the holders that borrow from it. QFAIL returns from the enclosing function,
// so the macro belongs directly in a test body, not in a helper.
#define START_RIG(rig)        \
  HolderRig rig;              \
  do {                        \
    VELTO_REQUIRE_BACKEND();  \
    QString why;              \
    if (!rig.start(&why)) {   \
      QFAIL(qPrintable(why)); \
    }                         \
  } while (false)

// The pointer looks into the holder's current state and is null for any other kind of state. The
// next state change can invalidate it, so tests call this afresh after each wait and copy the
// value when they need to keep it.
const OrderLoaded* loadedOf(const OrderBloc& bloc) { return std::get_if<OrderLoaded>(&bloc.state()); }

// `count` confirmed orders of branch 1 taken just now straight into the stand-in's records, a
// millisecond apart (never before today began, in UTC or in local time); their ids, oldest first.
QList<qint64> seedTodaysOrders(test::OrderStack& stack, int count, const QString& prefix) {
  // The start of the day is the later of the two midnights. With a local time of UTC+5:45, local
  // midnight falls at 18:15 UTC: at 20:00 UTC that is the later one, while at 10:00 UTC the local
  // midnight was on the previous UTC day and 00:00 UTC wins.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const QDateTime dayStart =
      std::max(QDateTime(now.date(), QTime(0, 0), Qt::UTC), QDateTime(now.toLocalTime().date(), QTime(0, 0)).toUTC());
  QJsonArray records;
  for (int i = 0; i < count; ++i) {
    // With a count of 250 the first order is dated 250 ms ago and the last 1 ms ago. Just after
    // midnight the earliest ones are held at the start of the day and share that time.
    const QDateTime at = std::max(dayStart, now.addMSecs(i - count));
    records.append(QJsonObject{{"branchId", 1},
                               {"orderTypeId", 1},
                               {"uuid", QStringLiteral("%1-%2").arg(prefix).arg(i)},
                               {"customerName", QStringLiteral("Guest %1").arg(i)},
                               {"status", "confirmed"},
                               {"totalPrice", 100},
                               {"createdAt", at.toString(Qt::ISODateWithMs)}});
  }
  QList<qint64> ids;
  const QJsonObject answer =
      stack.backend.control("POST", QStringLiteral("/records/orders"), QJsonObject{{"records", records}});
  for (const QJsonValue& record : answer.value(QStringLiteral("records")).toArray()) {
    ids << record.toObject().value(QStringLiteral("id")).toInteger();
  }
  return ids;
}

// A set forgets order and duplicates, so equality of sets alone does not prove that each order is
// listed once; callers compare the list's size as well.
QSet<qint64> idsOf(const QList<OrderModel>& orders) {
  QSet<qint64> ids;
  for (const OrderModel& order : orders) {
    ids.insert(order.id);
  }
  return ids;
}

}  // namespace

// The order state holders against the stand-in over real HTTP and websocket traffic.
class OrderHoldersTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs before every test function and every data row. An offset of 5:45 makes the local date
  // differ from the UTC date from 18:15 UTC onwards, so a mix-up of the two days can show.
  void init() { qputenv("TZ", "Asia/Kathmandu"); }

  // First load, refresh of the same branch, and a load after sign-out's reset.
  void todaysOrdersLoadAndRefresh() {
    START_RIG(rig);
    // Created before the holder fetches, so the first list has an order to look at; `first()` on
    // an empty list would be invalid.
    await(rig.stack.repo->createOrder(createInput(QStringLiteral("today-1"))));
    OrderBloc bloc(*rig.stack.repo, *rig.socket);
    QStringList* states = record(bloc, &rig.context);

    bloc.add(FetchOrders{1});
    QVERIFY(waitUntil([&] { return loadedOf(bloc) && !loadedOf(bloc)->isRefreshing; }));
    QCOMPARE(*states, (QStringList{"loading", "loaded(branch 1)"}));
    QCOMPARE(loadedOf(bloc)->orders.first().uuid, QStringLiteral("today-1"));
    QVERIFY(loadedOf(bloc)->selectedOrderTypeIds.isEmpty());

    states->clear();
    bloc.add(FetchOrders{1});
    QVERIFY(waitUntil([&] { return states->size() == 2; }));
    // No "loading" this time: the branch is the one already shown, so its list stays visible,
    // marked as refreshing, until the new one replaces it.
    QCOMPARE(*states, (QStringList{"loaded(branch 1, refreshing)", "loaded(branch 1)"}));

    states->clear();
    // Forgetting the branch makes the next fetch count as a first load, so "loading" returns
    // although the holder still has branch 1's list in its state.
    bloc.clearLastBranchId();
    bloc.add(FetchOrders{1});
    QVERIFY(waitUntil([&] { return states->size() == 2; }));
    QCOMPARE(*states, (QStringList{"loading", "loaded(branch 1)"}));
    // The first check asks the holder, the second the socket, whose count may settle a little
    // later. A count of 1 after three fetches shows that a new subscription replaces the previous
    // one instead of adding to it.
    QVERIFY(bloc.hasLiveUpdates());
    QVERIFY(waitUntil([&] { return rig.socket->activeSubscriptionCount() == 1; }));
  }

  // A fetch that a newer one overtook neither emits nor subscribes: one live subscription, that of
  // the newest fetch's branch.
  void supersededFetchNeitherEmitsNorSubscribes_data() {
    QTest::addColumn<bool>("inFlight");
    QTest::newRow("overtaken during its pause") << false;
    QTest::newRow("overtaken while its request is under way") << true;
  }
  void supersededFetchNeitherEmitsNorSubscribes() {
    QFETCH(bool, inFlight);
    START_RIG(rig);
    OrderBloc bloc(*rig.stack.repo, *rig.socket);
    QStringList* states = record(bloc, &rig.context);
    if (inFlight) {
      rig.fault({{"operation", "GetOrdersByBranch"}, {"delayMs", 1500}});
    }
    // Requests are compared with the count taken beforehand, so only one sent after this point can
    // satisfy the wait below.
    const int before = static_cast<int>(rig.stack.backend.journal(QStringLiteral("GetOrdersByBranch")).size());
    bloc.add(FetchOrders{2});
    if (inFlight) {
      // Waiting until the server has logged branch 2's request guarantees that the next fetch
      // overtakes one truly under way. In the other row the two events follow each other at once.
      QVERIFY(
          waitUntil([&] { return rig.stack.backend.journal(QStringLiteral("GetOrdersByBranch")).size() > before; }));
    }
    bloc.add(FetchOrders{1});
    QVERIFY(waitUntil([&] { return loadedOf(bloc) != nullptr; }));
    // The wait of 1700 ms outlasts the 1500 ms delay. Without it the checks below would run before
    // the late answer arrives and could not catch a state that it wrongly produced.
    if (inFlight) {
      // The overtaken request answers within its delay; nothing may follow from it.
      QTest::qWait(1700);
    }
    QCOMPARE(states->filter(QStringLiteral("branch 2")), QStringList{});
    QCOMPARE(states->last(), QStringLiteral("loaded(branch 1)"));
    QCOMPARE(bloc.lastBranchId(), std::optional<qint64>(1));
    QVERIFY(waitUntil([&] { return rig.socket->activeSubscriptionCount() == 1; }));
    QCOMPARE(rig.socket->activeSubscriptionCount(), 1);
    // The one subscription is branch 1's.
    QVERIFY(waitUntil([&] { return rig.delivered(1, QJsonObject{{"id", 0}}) == 1; }));
    QCOMPARE(rig.delivered(2, QJsonObject{{"id", 0}}), 0);
  }

  // The orders and the two overviews are asked for together: while the orders are still
  // unanswered, both overviews have already gone out, and the list comes with both of them.
  void boardReadsGoOutTogether() {
    START_RIG(rig);
    await(rig.stack.repo->createOrder(createInput(QStringLiteral("together-1"))));
    OrderBloc bloc(*rig.stack.repo, *rig.socket);
    const auto asked = [&](const QString& operation) {
      return static_cast<int>(rig.stack.backend.journal(operation).size());
    };
    const int orders = asked(QStringLiteral("GetOrdersByBranch"));
    const int orderOverviews = asked(QStringLiteral("GetOrdersOverview"));
    const int salesOverviews = asked(QStringLiteral("GetSalesOverview"));
    // The held request stays unanswered until the release below. If the overviews were sent only
    // after the orders had arrived, they could not be logged in the meantime and the wait would
    // run out.
    rig.fault({{"operation", "GetOrdersByBranch"}, {"hold", true}});
    bloc.add(FetchOrders{1});
    QVERIFY(waitUntil([&] { return asked(QStringLiteral("GetOrdersByBranch")) > orders; }));
    QVERIFY2(waitUntil(
                 [&] {
                   return asked(QStringLiteral("GetOrdersOverview")) > orderOverviews &&
                          asked(QStringLiteral("GetSalesOverview")) > salesOverviews;
                 },
                 std::chrono::seconds(5)),
             "the overviews waited for the orders");
    // Nothing is shown from the overviews alone: the loaded state waits for the orders as well.
    QVERIFY(!loadedOf(bloc));
    rig.stack.backend.control("POST", QStringLiteral("/faults/release"));
    QVERIFY(waitUntil([&] { return loadedOf(bloc) && !loadedOf(bloc)->isRefreshing; }));
    QCOMPARE(loadedOf(bloc)->orders.first().uuid, QStringLiteral("together-1"));
    QVERIFY(loadedOf(bloc)->orderOverview);
    QVERIFY(loadedOf(bloc)->salesOverview);
  }

  // A failed fetch keeps the list shown only when that list is the fetched branch's.
  void failedFetchKeepsOnlyItsOwnBranchList_data() {
    QTest::addColumn<qint64>("failingBranch");
    // The expected transitions, in the short form of `brief`. The refresh ends on the list it
    // began with, while a fetch of another branch drops the old list at once and ends on the
    // error.
    QTest::addColumn<QStringList>("states");
    QTest::newRow("refresh of the branch shown")
        << qint64(1) << QStringList{"loaded(branch 1, refreshing)", "loaded(branch 1)"};
    QTest::newRow("another branch") << qint64(2) << QStringList{"loading", "error(Orders are unavailable)"};
  }
  void failedFetchKeepsOnlyItsOwnBranchList() {
    QFETCH(qint64, failingBranch);
    QFETCH(QStringList, states);
    START_RIG(rig);
    await(rig.stack.repo->createOrder(createInput(QStringLiteral("keep-1"))));
    OrderBloc bloc(*rig.stack.repo, *rig.socket);
    bloc.add(FetchOrders{1});
    QVERIFY(waitUntil([&] { return loadedOf(bloc) != nullptr; }));
    // A copy, not the pointer, because the failing fetch below replaces the state it is compared
    // with. The fault is posted only after this first load, which would otherwise use it up.
    const OrderLoaded shown = *loadedOf(bloc);

    // Both the request and its one repetition fail.
    rig.fault({{"operation", "GetOrdersByBranch"},
               {"kind", "graphqlError"},
               {"failNext", 2},
               {"message", "Orders are unavailable"}});
    // Recording starts after the first load, so the list holds only the transitions of the failing
    // fetch.
    QStringList* seen = record(bloc, &rig.context);
    bloc.add(FetchOrders{failingBranch});
    // The longer limit leaves room for the request and its repetition to fail one after the other.
    QVERIFY(waitUntil([&] { return seen->size() == 2; }, std::chrono::seconds(15)));
    QCOMPARE(*seen, states);
    if (failingBranch == 1) {
      // Compares the whole state, so the orders, the branch and the refreshing mark must all be
      // back to what they were.
      QCOMPARE(*loadedOf(bloc), shown);
    }
    // No live updates until the next successful fetch.
    QVERIFY(!bloc.hasLiveUpdates());
  }

  // Live updates of the branch: a new order goes to the top, a changed one is replaced in place, an
  // unreadable one is dropped.
  void liveUpdatesFoldIntoTheList() {
    START_RIG(rig);
    await(rig.stack.repo->createOrder(createInput(QStringLiteral("fold-1"))));
    await(rig.stack.repo->createOrder(createInput(QStringLiteral("fold-2"))));
    OrderBloc bloc(*rig.stack.repo, *rig.socket);
    bloc.add(FetchOrders{1});
    QVERIFY(waitUntil([&] { return loadedOf(bloc) != nullptr; }));
    const int count = static_cast<int>(loadedOf(bloc)->orders.size());
    // The subscription is live once a push reaches it; the unreadable probe changes nothing.
    QVERIFY(waitUntil([&] { return rig.delivered(1, QJsonObject{{"id", 0}}) == 1; }));
    QCOMPARE(loadedOf(bloc)->orders.size(), count);

    // No fetch is added after this creation, so the list can only grow through the push. The order
    // must arrive with its two lines.
    const qint64 created = await(rig.stack.repo->createOrder(createInput(QStringLiteral("fold-3")))).toLongLong();
    QVERIFY(waitUntil([&] { return loadedOf(bloc)->orders.size() == count + 1; }));
    QCOMPARE(loadedOf(bloc)->orders.first().id, created);
    QCOMPARE(loadedOf(bloc)->orders.first().items->size(), 2);

    // The second place is chosen on purpose: an update that was wrongly moved to the top, or added
    // as a new entry, would change either the order at this index or the size. The id is copied
    // before the edit because the list is about to be replaced.
    const qint64 changed = loadedOf(bloc)->orders.at(1).id;
    OrderUpdate edit;
    edit.status = OrderStatus::inProgress;
    await(rig.stack.repo->updateOrder(changed, edit));
    QVERIFY(waitUntil([&] { return loadedOf(bloc)->orders.at(1).status == OrderStatus::inProgress; }));
    QCOMPARE(loadedOf(bloc)->orders.size(), count + 1);
    QCOMPARE(loadedOf(bloc)->orders.at(1).id, changed);

    // An update of another branch's order never reaches this list.
    OrderModel foreign = loadedOf(bloc)->orders.first();
    // An id that is not in the list would be taken for a new order if the branch were ignored, and
    // the size would become count + 1 plus one more.
    foreign.id = 987654;
    foreign.branchId = 2;
    bloc.add(OrderUpdated{foreign});
    QCOMPARE(loadedOf(bloc)->orders.size(), count + 1);
    bloc.close();
    QVERIFY(!bloc.hasLiveUpdates());
  }

  // A busy day: today's list walks every page of the server's list, and the history reads page
  // after page as it is asked for, with an order taken between two pages listed once.
  void busyDayPagesThroughEveryOrder() {
    START_RIG(rig);
    const QList<qint64> seeded = seedTodaysOrders(rig.stack, 250, QStringLiteral("busy"));
    QCOMPARE(seeded.size(), 250);
    // The expected ids for both holders below, regardless of order.
    const QSet<qint64> all(seeded.cbegin(), seeded.cend());

    OrderBloc today(*rig.stack.repo, *rig.socket);
    today.add(FetchOrders{1});
    QVERIFY(waitUntil([&] { return loadedOf(today) && !loadedOf(today)->isRefreshing; }));
    QCOMPARE(loadedOf(today)->orders.size(), 250);
    QCOMPARE(idsOf(loadedOf(today)->orders), all);
    QCOMPARE(loadedOf(today)->orders.first().id, seeded.last());  // newest first
    // The first request is the usual one; the pages after it follow in turn.
    QList<int> pages;
    for (const QJsonValue& entry : rig.stack.backend.journal(QStringLiteral("GetOrdersByBranch"))) {
      const QJsonObject input =
          entry.toObject().value(QStringLiteral("variables")).toObject().value(QStringLiteral("input")).toObject();
      QCOMPARE(input.value(QStringLiteral("perPage")).toInt(), 100);
      pages << input.value(QStringLiteral("page")).toInt();
    }
    // At 100 orders a page, 250 orders make pages of 100, 100 and 50, so the third page is the
    // last one asked for.
    QCOMPARE(pages, (QList<int>{1, 2, 3}));

    OrderHistoryBloc history(*rig.stack.repo);
    const QDate day = QDateTime::currentDateTimeUtc().date();
    // The range covers the whole UTC day, first to last millisecond. The seeded orders are never
    // dated before UTC midnight, so they fall inside it.
    history.add(FetchOrderHistory{1, QDateTime(day, QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs),
                                  QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC).toString(Qt::ISODateWithMs)});
    const auto shown = [&] { return std::get_if<OrderHistoryLoaded>(&history.state()); };
    QVERIFY(waitUntil([&] { return shown() != nullptr; }));
    QCOMPARE(shown()->orders.size(), 100);
    QVERIFY(!shown()->hasReachedMax);

    // An order taken now pushes every older one a place down the pages.
    const qint64 newest = seedTodaysOrders(rig.stack, 1, QStringLiteral("late")).value(0);
    // `value(0)` gives 0 when the server returned no record, so this catches a failed seeding
    // before it can distort the page arithmetic below.
    QVERIFY(newest > 0);
    history.add(LoadMoreOrderHistory{});
    // Both conditions are needed: while the next page is loading the state is still a loaded one
    // with the first 100 orders.
    QVERIFY(waitUntil([&] { return shown() && shown()->orders.size() > 100 && !shown()->isLoadingMore; }));
    QCOMPARE(shown()->orders.size(), 199);  // the first order of page 2 was already listed
    QVERIFY(!shown()->hasReachedMax);
    history.add(LoadMoreOrderHistory{});
    QVERIFY(waitUntil([&] { return shown() && shown()->hasReachedMax && !shown()->isLoadingMore; }));
    // The server now has 251 orders, so page 3 holds places 201 to 251, which is 51 orders, and
    // 199 + 51 = 250. The late order sits at the top of page 1, which is not read again, so the
    // ids are exactly those seeded first.
    QCOMPARE(shown()->orders.size(), 250);
    QCOMPARE(idsOf(shown()->orders), all);
    // Once the end is reached, asking for more must send nothing. The short wait gives a stray
    // request time to show up in the journal.
    const int asked = rig.stack.journalCount(QStringLiteral("GetOrdersByBranch"));
    history.add(LoadMoreOrderHistory{});
    QTest::qWait(100);
    QCOMPARE(rig.stack.journalCount(QStringLiteral("GetOrdersByBranch")), asked);
  }

  // Follows one history holder through a first load, a change of range and a failure. Unlike
  // today's list, it gives up the list it shows when a fetch fails, even for the same branch.
  void historyRefreshesAndFails() {
    START_RIG(rig);
    await(rig.stack.repo->createOrder(createInput(QStringLiteral("history-1"))));
    OrderHistoryBloc bloc(*rig.stack.repo);
    QStringList* states = record(bloc, &rig.context);
    const QDate day = QDateTime::currentDateTimeUtc().date();
    const QString from = QDateTime(day, QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs);
    const QString to = QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC).toString(Qt::ISODateWithMs);
    bloc.add(FetchOrderHistory{1, from, to});
    QVERIFY(waitUntil([&] { return states->size() == 2; }));
    QCOMPARE(states->first(), QStringLiteral("loading"));
    QVERIFY(std::holds_alternative<OrderHistoryLoaded>(bloc.state()));
    // The count isn't fixed here; the text is kept to build the expected refreshing form from it.
    const QString loaded = states->last();

    // A new range of the same branch keeps the list visible until the new one arrives.
    states->clear();
    bloc.add(
        FetchOrderHistory{1, QStringLiteral("2020-01-01T00:00:00.000Z"), QStringLiteral("2020-01-02T00:00:00.000Z")});
    QVERIFY(waitUntil([&] { return states->size() == 2; }));
    // Cutting the closing bracket and adding the mark turns "loaded(1)" into "loaded(1,
    // refreshing)". The range in 2020 holds none of today's orders, hence the 0 that follows.
    QCOMPARE(*states, (QStringList{loaded.left(loaded.size() - 1) + ", refreshing)", "loaded(0)"}));

    // A failed fetch replaces any list with the error.
    rig.fault({{"operation", "GetOrdersByBranch"}, {"kind", "graphqlError"}, {"message", "History is unavailable"}});
    states->clear();
    bloc.add(FetchOrderHistory{1, from, to});
    QVERIFY(waitUntil([&] { return states->size() == 2; }));
    QCOMPARE(*states, (QStringList{"loaded(0, refreshing)", "error(History is unavailable)"}));
  }

  // "Confirm" pressed twice while the stand-in is slow: one creation on the server, one outcome.
  void creationIsSentOnceWhileUnderWay() {
    START_RIG(rig);
    OrderDetailBloc bloc(*rig.stack.repo);
    QStringList* states = record(bloc, &rig.context);
    rig.fault({{"operation", "InternalCreateOrder"}, {"delayMs", 800}});
    bloc.add(CreateOrder{createInput(QStringLiteral("confirm-twice"))});
    // The creation must already count as under way when `add` returns, because the second press
    // follows directly. The input is built anew each time, so the match cannot depend on it being
    // the same object.
    QVERIFY(bloc.isCreating(createInput(QStringLiteral("confirm-twice"))));
    bloc.add(CreateOrder{createInput(QStringLiteral("confirm-twice"))});
    QVERIFY(waitUntil([&] { return std::holds_alternative<OrderCreateSuccess>(bloc.state()); }));
    QTest::qWait(100);
    QCOMPARE(*states, (QStringList{"creating", "created"}));
    // The journal counts requests and the records counted below show orders, so together they rule
    // out both a second request and a second order from one request.
    QCOMPARE(rig.stack.journalCount(QStringLiteral("InternalCreateOrder")), 1);
    const QString id = std::get<OrderCreateSuccess>(bloc.state()).orderId;
    int withKey = 0;
    for (const QJsonValue& order : rig.stack.serverOrders()) {
      withKey += order["uuid"].toString() == QLatin1String("confirm-twice") ? 1 : 0;
    }
    QCOMPARE(withKey, 1);
    // The server holds the lines and the total to the paisa: 2 × 120.50 + 79.49.
    QCOMPARE(rig.stack.serverLines(id.toLongLong()), (QList<QPair<qint64, qint64>>{{9100, 2}, {9101, 1}}));
    QCOMPARE(rig.stack.serverOrder(id.toLongLong())["totalPrice"].toDouble(), 320.49);
    // The guard is lifted once the outcome is known.
    QVERIFY(!bloc.isCreating(createInput(QStringLiteral("confirm-twice"))));
  }

  // 2 × Full and 1 × Half confirmed, made by the stand-in and its answer lost; the cart changed to two
  // Halves and confirmed again under a new key: the lost attempt's order is found by its key and
  // takes the changed cart, so the stand-in ends with one order holding the confirmed lines. When
  // the server cannot be asked, nothing is sent and the earlier attempt stays the one to look for.
  void changedCartAfterALostAnswerGoesOntoTheOrderItMade() {
    START_RIG(rig);
    OrderDetailBloc bloc(*rig.stack.repo);
    const OrderCreation first = createInput(QStringLiteral("lost-first"));
    rig.fault({{"operation", "InternalCreateOrder"}, {"kind", "commitThenDrop"}});
    // No earlier attempt is named here. The later events pass the first input along, so that the
    // holder knows which key to look for before it sends anything.
    bloc.add(CreateOrder{first, std::nullopt});
    QVERIFY(std::holds_alternative<OrderCreating>(bloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<OrderDetailError>(bloc.state()); }));
    // The error carries the key of the attempt whose fate is unknown; this is what lets the caller
    // name it when confirming again.
    QCOMPARE(std::get<OrderDetailError>(bloc.state()).unsettledKey, first.uuid);
    // Returns every order with the key, not just the first, so a duplicate would show up in the
    // size.
    const auto withKey = [&](const QString& key) {
      QList<qint64> ids;
      for (const QJsonValue& order : rig.stack.serverOrders()) {
        if (order["uuid"].toString() == key) {
          ids << order["id"].toInteger();
        }
      }
      return ids;
    };
    const QList<qint64> made = withKey(first.uuid);
    QCOMPARE(made.size(), 1);

    OrderCreation changed = createInput(QStringLiteral("lost-second"));
    changed.items = {{9100, 2}, {9101, 2}};
    // The earlier attempt is looked up through the branch's orders, so failing this read is what
    // makes the server unable to answer.
    rig.fault({{"operation", "GetOrdersByBranch"}, {"kind", "graphqlError"}});
    bloc.add(CreateOrder{changed, first});
    // This check also guards the wait after it: the state was already an error from the first
    // attempt, and unless it has been replaced by now the wait would end at once on the old one.
    QVERIFY(std::holds_alternative<OrderCreating>(bloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<OrderDetailError>(bloc.state()); }));
    QCOMPARE(std::get<OrderDetailError>(bloc.state()).message, OrderDetailBloc::kEarlierAttemptUnknown);
    // The key is still the first attempt's, not that of the changed cart, which was never sent.
    // The journal below confirms it with a single creation.
    QCOMPARE(std::get<OrderDetailError>(bloc.state()).unsettledKey, first.uuid);
    QCOMPARE(rig.stack.journalCount(QStringLiteral("InternalCreateOrder")), 1);

    // The same event again, now that the read works. The earlier order is found and given the
    // changed lines, so the creation count stays at 1 and the second key never reaches the
    // records.
    bloc.add(CreateOrder{changed, first});
    QVERIFY(std::holds_alternative<OrderCreating>(bloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<OrderCreateSuccess>(bloc.state()); }));
    const OrderCreateSuccess success = std::get<OrderCreateSuccess>(bloc.state());
    QVERIFY(success.joinedEarlier);
    QCOMPARE(success.orderId.toLongLong(), made.first());
    QCOMPARE(rig.stack.journalCount(QStringLiteral("InternalCreateOrder")), 1);
    QVERIFY(withKey(changed.uuid).isEmpty());
    QCOMPARE(rig.stack.serverLines(made.first()), (QList<QPair<qint64, qint64>>{{9100, 2}, {9101, 2}}));

    // An earlier attempt that made nothing (refused) leaves the changed cart to make its own order.
    const OrderCreation refused = createInput(QStringLiteral("refused-first"));
    rig.fault({{"operation", "InternalCreateOrder"}, {"kind", "graphqlError"}});
    bloc.add(CreateOrder{refused, std::nullopt});
    QVERIFY(std::holds_alternative<OrderCreating>(bloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<OrderDetailError>(bloc.state()); }));
    OrderCreation next = createInput(QStringLiteral("refused-second"));
    next.items = {{9101, 3}};
    bloc.add(CreateOrder{next, refused});
    QVERIFY(std::holds_alternative<OrderCreating>(bloc.state()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<OrderCreateSuccess>(bloc.state()); }));
    // The lookup found no order for the refused key, so the cart was created under its own key and
    // did not join anything.
    QVERIFY(!std::get<OrderCreateSuccess>(bloc.state()).joinedEarlier);
    QVERIFY(withKey(refused.uuid).isEmpty());
    QCOMPARE(withKey(next.uuid).size(), 1);
    QCOMPARE(rig.stack.serverLines(withKey(next.uuid).first()), (QList<QPair<qint64, qint64>>{{9101, 3}}));
  }

  // Reading, saving and the refetch that follows a change.
  void detailReadsSavesAndRefetches() {
    START_RIG(rig);
    const qint64 id = await(rig.stack.repo->createOrder(createInput(QStringLiteral("detail-1")))).toLongLong();
    OrderDetailBloc bloc(*rig.stack.repo);
    QStringList* states = record(bloc, &rig.context);

    bloc.add(FetchOrderDetails{id});
    QVERIFY(waitUntil([&] { return states->size() == 2; }));
    QCOMPARE(*states, (QStringList{"loading", "loaded(confirmed)"}));

    states->clear();
    // No order has this id, so the server's own message ends up in the error state.
    bloc.add(FetchOrderDetails{999999});
    QVERIFY(waitUntil([&] { return states->size() == 2; }));
    QCOMPARE(*states, (QStringList{"loading", "error(Order not found)"}));

    states->clear();
    UpdateOrder save;
    save.orderId = id;
    save.status = OrderStatus::inProgress;
    save.overallNote = QStringLiteral("settle at the counter");
    bloc.add(save);
    bloc.add(save);  // a double click on "Save"
    QVERIFY(waitUntil([&] { return states->size() == 4; }));
    QTest::qWait(100);
    // One save gives four states: its own loading and success, then the loading and loaded of the
    // refetch. A second save getting through would lengthen the list or raise the journal count
    // below.
    QCOMPARE(*states,
             (QStringList{"loading", "success(Order updated successfully)", "loading", "loaded(in_progress)"}));
    QCOMPARE(rig.stack.journalCount(QStringLiteral("EditOrder")), 1);
    // The note entered as `overallNote` is stored by the server as the settlement note.
    QCOMPARE(rig.stack.serverOrder(id)["settlementNote"].toString(), QStringLiteral("settle at the counter"));

    // A failed cancellation emits only its error; no refetch follows.
    states->clear();
    rig.fault({{"operation", "CancelOrder"}, {"kind", "graphqlError"}, {"message", "Cannot cancel now"}});
    bloc.add(CancelOrder{id, QStringLiteral("customer left")});
    // Waits for the error, then a little longer, so that a refetch wrongly started by the failure
    // would have time to add its "loading".
    QVERIFY(waitUntil([&] { return !states->isEmpty() && states->last().startsWith("error"); }));
    QTest::qWait(100);
    QCOMPARE(*states, (QStringList{"loading", "error(Cannot cancel now)"}));
  }

  // Labels are matched in any letter case and an unknown one falls back to cash. Amounts go out
  // with two decimals, and a note consisting only of white space is left out instead of being sent
  // empty.
  void paymentInputFollowsTheEntry_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("method");
    QTest::addColumn<double>("sent");
    QTest::addColumn<bool>("withNote");
    QTest::newRow("online transfer") << "Online Transfer" << 99.99 << "ref 12"
                                     << "online_transfer" << 99.99 << true;
    QTest::newRow("any letter case") << "ONLINE TRANSFER" << 10.0 << ""
                                     << "online_transfer" << 10.0 << false;
    // The third decimal is a half and rounds up, from 150.755 to 150.76; the two spaces count as
    // no note.
    QTest::newRow("card") << "Card" << 150.755 << "  "
                          << "card" << 150.76 << false;
    QTest::newRow("cash") << "Cash" << 0.5 << "\t"
                          << "cash" << 0.5 << false;
    QTest::newRow("another label") << "Cheque" << 20.0 << "x"
                                   << "cash" << 20.0 << true;
  }
  void paymentInputFollowsTheEntry() {
    QFETCH(QString, label);
    QFETCH(double, amount);
    QFETCH(QString, note);
    QFETCH(QString, method);
    QFETCH(double, sent);
    QFETCH(bool, withNote);
    // A static conversion, so neither a holder nor a backend is needed.
    const QVariantMap input = OrderPaymentBloc::paymentInput(OrderPaymentModel{label, amount, note});
    QCOMPARE(input.value("method").toString(), method);
    QCOMPARE(input.value("amount").toDouble(), sent);
    QCOMPARE(input.value("status").toString(), QStringLiteral("completed"));
    QCOMPARE(input.contains("note"), withNote);
  }

  // Saving twice while the stand-in is slow records each entered payment once; a refund pressed
  // twice refunds once; a failed deletion keeps the list.
  void paymentsAreNeverSentTwice() {
    START_RIG(rig);
    const qint64 id = await(rig.stack.repo->createOrder(createInput(QStringLiteral("pay-1")))).toLongLong();
    OrderPaymentBloc bloc(*rig.stack.repo);
    QStringList* states = record(bloc, &rig.context);

    rig.fault({{"operation", "AddPayment"}, {"delayMs", 600}});
    const AddPayments save{id,
                           {OrderPaymentModel{QStringLiteral("Cash"), 100.25, QStringLiteral(" ")},
                            OrderPaymentModel{QStringLiteral("Online Transfer"), 50, QStringLiteral("ref 7")}}};
    bloc.add(save);
    bloc.add(save);
    // The payments go out one after the other, each answer lengthening the list, then "added" and
    // a refetch follow. On a timeout the states seen so far are printed.
    QVERIFY2(waitUntil([&] { return states->size() == 5; }), qPrintable(states->join(QStringLiteral(" | "))));
    QTest::qWait(100);
    QCOMPARE(*states, (QStringList{"loaded(1)", "loaded(2)", "added", "loading", "loaded(2)"}));
    // Two entered payments saved twice give 2 requests, not 4.
    QCOMPARE(rig.stack.journalCount(QStringLiteral("AddPayment")), 2);
    // Any state without a list yields an empty one, so the size check fails cleanly before `at(0)`
    // could reach past the end.
    const QList<OrderPaymentRecordModel> payments = OrderPaymentStatePatterns::maybeWhen(
        bloc.state(), [](const auto& list, const auto&) { return list; },
        [] { return QList<OrderPaymentRecordModel>(); });
    QCOMPARE(payments.size(), 2);
    QCOMPARE(payments.at(0).amount, 100.25);
    QCOMPARE(payments.at(0).method, OrderPaymentMethod::cash);
    QCOMPARE(payments.at(0).note, std::nullopt);
    QCOMPARE(payments.at(1).method, OrderPaymentMethod::onlineTransfer);
    QCOMPARE(payments.at(1).note, std::optional<QString>(QStringLiteral("ref 7")));

    states->clear();
    rig.fault({{"operation", "RefundPayment"}, {"delayMs", 400}});
    const RefundPayment refund{payments.at(0).id, id, 20.25, QStringLiteral("overcharged")};
    bloc.add(refund);
    bloc.add(refund);
    QVERIFY(waitUntil([&] { return states->size() == 3; }));
    QTest::qWait(100);
    // The first state already carries the success message; the refetch then brings the same two
    // payments without it. Refunding 20.25 of 100.25 leaves the payment only partly refunded, as
    // the server's status shows.
    QCOMPARE(*states, (QStringList{"loaded(2, Payment refunded successfully)", "loading", "loaded(2)"}));
    QCOMPARE(rig.stack.journalCount(QStringLiteral("RefundPayment")), 1);
    QCOMPARE(rig.stack.serverPaymentStatus(id), QStringLiteral("partially_refunded"));

    states->clear();
    rig.fault({{"operation", "DeletePayment"}, {"kind", "graphqlError"}, {"message", "Payment is locked"}});
    const OrderPaymentState before = bloc.state();
    bloc.add(DeletePayment{payments.at(1).id, id});
    QVERIFY(waitUntil([&] { return states->size() == 2; }));
    // The error is emitted first and the list put back after it, so the message can be shown
    // without losing the payments. The comparison below covers the whole state, not just the
    // count.
    QCOMPARE(*states, (QStringList{"error(Payment is locked)", "loaded(2)"}));
    QVERIFY(bloc.state() == before);
  }

  // Durations are read as 64-bit numbers and held to a bound, so no reading overflows.
  void durationsAreBounded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");
    // A million hours is 3,600,000,000 seconds, more than a signed 32-bit number holds, hence the
    // 64-bit literal and column.
    const qint64 bound = 1'000'000LL * 3600;
    QTest::newRow("ordinary") << "1:30:00" << qint64(5400);
    // Parts are not limited to 59: 90 minutes count in full, 90 × 60 = 5400 seconds.
    QTest::newRow("parts beyond their ranges") << "0:90:0" << qint64(5400);
    // The minus sign applies to the whole duration. It has to be taken from the text, because the
    // hours are zero and a number -0 would lose it.
    QTest::newRow("overdue") << "-0:05:00" << qint64(-300);
    QTest::newRow("the largest 64-bit hours") << "9223372036854775807:0:0" << bound;
    QTest::newRow("huge minutes and seconds") << "0:9223372036854775807:9223372036854775807" << bound;
    // The smallest 64-bit number has no positive counterpart, so simply negating it would
    // overflow.
    QTest::newRow("the smallest 64-bit minutes") << "0:-9223372036854775808:0" << -bound;
    QTest::newRow("overdue by the largest hours") << "-9223372036854775807:0:0" << -bound;
    // Twenty nines do not fit into 64 bits. Only the hours are dropped, and the remaining minute
    // gives 60 seconds.
    QTest::newRow("beyond 64 bits counts as zero") << "99999999999999999999:1:0" << qint64(60);
  }
  void durationsAreBounded() {
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    const std::optional<OrderMapper::Duration> parsed = OrderMapper::parseRemainingTimeRaw(text);
    QVERIFY(parsed.has_value());
    // Converted to seconds before comparing, so the expectation does not depend on the unit in
    // which the mapper keeps its durations.
    QCOMPARE(std::chrono::duration_cast<std::chrono::seconds>(*parsed).count(), seconds);
    // The remaining time from a creation time and a duration stays in range too.
    QVERIFY(OrderMapper::computeRemainingTime(QDateTime::currentDateTimeUtc(), text).has_value());
  }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below, after the definition it refers to.
VELTO_TEST_CLASS(OrderHoldersTest);

#include "order_holders_test.moc"
