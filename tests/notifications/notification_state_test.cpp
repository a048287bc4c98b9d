// The notification record, its repository against the stand-in, and the state holder over a scripted
// repository on a fake clock.
#include "blocs/notification_bloc/notification_bloc.h"
#include "core/json/json_fields.h"
#include "core/network/graphql_service.h"
#include "repositories/notification_repo/notification_repo.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/fake_clock.h"
#include "support/notifications_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

#include <deque>
#include <exception>

using namespace velto;
using namespace velto::test;
using namespace std::chrono_literals;

namespace {

struct BlocRig {
  FakeClock clock;
  FakeClock::Scope scope{clock};
  StorageFixture store;
  GraphQLService graphql{store.storage()};
  ScriptedNotificationRepo repo{graphql};
  NotificationBloc bloc{repo};
  QList<NotificationState> seen;
  BlocRig() {
    QObject::connect(&bloc, &BlocBase::stateChanged, [this] { seen << bloc.state(); });
  }
  // Fetches and lets the 300 ms wait pass.
  void fetch(qint64 branchId) {
    bloc.add(FetchNotifications{branchId});
    clock.advance(300ms);
    drainEventLoop(10ms);
  }
  const NotificationLoaded* loaded() const { return std::get_if<NotificationLoaded>(&bloc.state()); }
};

}  // namespace

class NotificationStateTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void reading_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("reads");
    QTest::newRow("id with a fraction is truncated") << "id" << QJsonValue(7.9) << true;
    QTest::newRow("id out of range") << "id" << QJsonValue(1e300) << false;
    QTest::newRow("id as text") << "id" << QJsonValue("7") << false;
    QTest::newRow("title missing") << "title" << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("title null") << "title" << QJsonValue(QJsonValue::Null) << false;
    QTest::newRow("alert as text") << "alert" << QJsonValue("true") << false;
    QTest::newRow("userId negative fraction") << "userId" << QJsonValue(-2.5) << true;
    QTest::newRow("referenceId null") << "referenceId" << QJsonValue(QJsonValue::Null) << true;
    QTest::newRow("referenceId missing") << "referenceId" << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("referenceId huge") << "referenceId" << QJsonValue(-1e19) << false;
    QTest::newRow("createdAt not a date") << "createdAt" << QJsonValue("yesterday") << false;
    QTest::newRow("updatedAt a number") << "updatedAt" << QJsonValue(1700000000) << false;
  }
  void reading() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(bool, reads);
    QJsonObject json = notificationJson(7);
    if (value.isUndefined()) {
      json.remove(key);
    } else {
      json.insert(key, value);
    }
    try {
      const NotificationModel model = NotificationModel::fromJson(json);
      QVERIFY2(reads, "read a record it should refuse");
      if (key == QLatin1String("id")) {
        QCOMPARE(model.id, 7);
      }
      if (key == QLatin1String("userId")) {
        QCOMPARE(model.userId, -2);
      }
      if (key == QLatin1String("referenceId")) {
        QVERIFY(!model.referenceId);
      }
    } catch (const json::JsonTypeError&) {
      QVERIFY2(!reads, "refused a readable record");
    }
  }

  // A time with "Z" or an offset is an instant kept in UTC; one without is local. The writer gives
  // the twelve keys back, UTC times with "Z" and an absent reference as null.
  void timesAndWriting() {
    QJsonObject json = notificationJson(3);
    json["createdAt"] = "2026-12-14T05:00:00+05:45";
    json["updatedAt"] = "2026-12-14T05:00:00";
    json.remove("referenceId");
    const NotificationModel model = NotificationModel::fromJson(json);
    QCOMPARE(model.createdAt.timeSpec(), Qt::UTC);
    QCOMPARE(model.createdAt, QDateTime(QDate(2026, 12, 13), QTime(23, 15), Qt::UTC));
    QCOMPARE(model.updatedAt.timeSpec(), Qt::LocalTime);
    const QJsonObject written = model.toJson();
    QCOMPARE(written.keys().size(), 12);
    QCOMPARE(written["createdAt"].toString(), QStringLiteral("2026-12-13T23:15:00.000Z"));
    QVERIFY(written["referenceId"].isNull());
    QCOMPARE(NotificationModel::fromJson(written), model);
    QCOMPARE(qHash(NotificationModel::fromJson(written)), qHash(model));
  }

  void typesAndUnread() {
    QCOMPARE(notification_type::fromString(QStringLiteral("  ORDER_PLACED ")), NotificationType::orderPlaced);
    QCOMPARE(notification_type::fromString(QStringLiteral("order-placed")), NotificationType::unknown);
    QCOMPARE(notification_type::fromString(QString()), NotificationType::unknown);
    QCOMPARE(notification_type::fromString(QStringLiteral("member_response")), NotificationType::memberResponse);
    QVERIFY(notification_type::isOrderNotification(NotificationType::newOrder));
    QVERIFY(notification_type::isOrderNotification(NotificationType::paymentConfirmed));
    QVERIFY(!notification_type::isOrderNotification(NotificationType::lowStockAlert));
    // Only "read" exactly is read.
    const QList<NotificationModel> list{notification(1, "read"), notification(2, "READ"), notification(3, "Read"),
                                        notification(4, "unread")};
    QCOMPARE(unreadCount(list), 3);
    QCOMPARE(unreadCount(NotificationState{NotificationLoaded{list, false}}), 3);
    QCOMPARE(unreadCount(NotificationState{NotificationError{"x"}}), 0);
  }

  // First fetch: loading, 300 ms, loaded. The same branch again keeps the list and refreshes; another
  // branch loads afresh; a failed refresh replaces the list with the error; after forgetting the
  // branch, the same branch loads afresh.
  void fetching() {
    BlocRig rig;
    rig.repo.lists[1] = {notification(1), notification(2, "read")};
    rig.repo.lists[2] = {};
    rig.bloc.add(FetchNotifications{1});
    QCOMPARE(rig.bloc.state(), NotificationState{NotificationLoading{}});
    rig.clock.advance(299ms);
    QVERIFY(rig.repo.fetches.isEmpty());
    rig.clock.advance(1ms);
    drainEventLoop(10ms);
    QCOMPARE(rig.bloc.state(), (NotificationState{NotificationLoaded{rig.repo.lists[1], false}}));
    QCOMPARE(rig.bloc.unreadCount(), 1);

    rig.seen.clear();
    rig.bloc.add(FetchNotifications{1});
    drainEventLoop(10ms);
    QCOMPARE(rig.seen.size(), 2);
    QCOMPARE(rig.seen[0], (NotificationState{NotificationLoaded{rig.repo.lists[1], true}}));
    QCOMPARE(rig.seen[1], (NotificationState{NotificationLoaded{rig.repo.lists[1], false}}));

    rig.fetch(2);
    QCOMPARE(rig.seen[2], NotificationState{NotificationLoading{}});
    QCOMPARE(rig.bloc.state(), (NotificationState{NotificationLoaded{{}, false}}));
    QCOMPARE(rig.bloc.unreadCount(), 0);

    rig.repo.fetchFailure = std::make_exception_ptr(
        json::JsonTypeError("type error at NotificationModel.title: required value is missing"));
    rig.bloc.add(FetchNotifications{2});
    drainEventLoop(10ms);
    QCOMPARE(rig.bloc.state(), NotificationState{NotificationError{NotificationBloc::kFetchFailed}});
    QCOMPARE(rig.bloc.lastBranchId(), 2);

    rig.repo.fetchFailure = nullptr;
    rig.fetch(2);
    rig.bloc.clearLastBranchId();
    rig.seen.clear();
    rig.fetch(2);
    QCOMPARE(rig.seen.first(), NotificationState{NotificationLoading{}});
  }

  // Answers that arrive out of order: the list shown is the one of the newest read, and a mark
  // changes the list that is shown when its answer arrives, not the one shown when it was asked.
  void answersOutOfOrder() {
    BlocRig rig;
    rig.repo.lists[1] = {notification(1)};
    rig.fetch(1);
    // A slow read (the board's) and then a quick one (the screen's), the first marked read between.
    rig.repo.fetchDelays = {1000ms, 0ms};
    rig.bloc.add(FetchNotifications{1});
    rig.repo.lists[1] = {notification(1, NotificationModel::kRead)};
    rig.bloc.add(FetchNotifications{1});
    drainEventLoop(10ms);
    const NotificationState newest{NotificationLoaded{rig.repo.lists[1], false}};
    QCOMPARE(rig.bloc.state(), newest);
    rig.clock.advance(1000ms);
    drainEventLoop(10ms);
    QCOMPARE(rig.bloc.state(), newest);
    QCOMPARE(rig.bloc.unreadCount(), 0);

    // A mark answered after a read that brought a new notification keeps the new one.
    rig.repo.lists[1] = {notification(2), notification(1, NotificationModel::kRead)};
    rig.repo.markDelays = {1000ms};
    rig.bloc.add(MarkAsRead{1});
    rig.bloc.add(FetchNotifications{1});
    drainEventLoop(10ms);
    rig.clock.advance(1000ms);
    drainEventLoop(10ms);
    QCOMPARE(rig.bloc.state(), (NotificationState{NotificationLoaded{rig.repo.lists[1], false}}));
    QCOMPARE(rig.bloc.unreadCount(), 1);
  }

  // Marking one acts only on a loaded list, replaces the item by the server's answer, and swallows
  // failures.
  void marking() {
    BlocRig rig;
    rig.bloc.add(MarkAsRead{1});
    rig.bloc.add(MarkAllAsRead{1});
    drainEventLoop(10ms);
    QVERIFY(rig.repo.marks.isEmpty());
    QVERIFY(rig.repo.markAlls.isEmpty());

    rig.repo.lists[1] = {notification(1), notification(2)};
    rig.fetch(1);
    rig.bloc.add(MarkAsRead{2});
    drainEventLoop(10ms);
    QCOMPARE(rig.loaded()->notifications[1].notificationStatus, NotificationModel::kRead);
    QCOMPARE(rig.loaded()->notifications[0].notificationStatus, QStringLiteral("unread"));
    QCOMPARE(rig.bloc.unreadCount(), 1);

    const NotificationState before = rig.bloc.state();
    rig.repo.markFailure = std::make_exception_ptr(std::runtime_error("offline"));
    rig.bloc.add(MarkAsRead{1});
    drainEventLoop(10ms);
    QCOMPARE(rig.bloc.state(), before);

    // Marking all refetches only when the repository reports it done.
    rig.repo.markAllAnswer = false;
    rig.bloc.add(MarkAllAsRead{1});
    drainEventLoop(10ms);
    QCOMPARE(rig.repo.fetches.size(), 1);
    rig.repo.markAllAnswer = true;
    rig.bloc.add(MarkAllAsRead{1});
    drainEventLoop(10ms);
    QCOMPARE(rig.repo.markAlls, (QList<qint64>{1, 1}));
    QCOMPARE(rig.repo.fetches.size(), 2);
  }

  // The repository against the stand-in: list, mark one, mark all; an answer without the field.
  void repositoryAgainstTheStandIn() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    StorageFixture store;
    GraphQLService graphql(store.storage());
    const QJsonObject session = backend.login();
    await(graphql.setToken(session["accessToken"].toString(), session["refreshToken"].toString()));
    NotificationRepo repo(graphql);

    QList<NotificationModel> list = await(repo.getNotificationsByBranch(1));
    QVERIFY(list.size() >= 2);
    QVERIFY(list.first().createdAt >= list.last().createdAt);
    const int unread = unreadCount(list);
    QVERIFY(unread > 0);
    const QJsonObject input = backend.journal(QStringLiteral("GetNotificationsByBranch"))
                                  .last()
                                  .toObject()["variables"]
                                  .toObject()["input"]
                                  .toObject();
    QCOMPARE(input, (QJsonObject{{"branchId", 1}, {"page", 1}, {"perPage", 100}, {"sortOrder", "desc"}}));

    NotificationModel first;
    for (const NotificationModel& n : list) {
      if (n.isUnread()) {
        first = n;
        break;
      }
    }
    const NotificationModel marked = await(repo.markAsRead(first.id));
    QCOMPARE(marked.id, first.id);
    QVERIFY(!marked.isUnread());
    QCOMPARE(unreadCount(await(repo.getNotificationsByBranch(1))), unread - 1);
    QVERIFY(await(repo.markAllAsRead(1)));
    QCOMPARE(unreadCount(await(repo.getNotificationsByBranch(1))), 0);
    QVERIFY(await(repo.getNotificationsByBranch(2)).isEmpty());
    BackendLauncher::clearEnvironment();
  }
};

VELTO_TEST_CLASS(NotificationStateTest);
#include "notification_state_test.moc"
