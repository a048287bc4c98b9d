// The notifications screen inside the shell over a scripted repository on a fake clock: sections by
// the local day, cards and their taps, "Mark all read", the loading, empty and error bodies; the
// banner's own behaviour (time-out, tap, close, keys).
#include "screens/notifications/notifications_screen.h"
#include "blocs/notification_bloc/notification_bloc.h"
#include "core/utils/app_exception.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/notifications_fixture.h"
#include "support/picture.h"
#include "support/shell_scene.h"
#include "support/test_registry.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/in_app_notification.h"
#include "widgets/primary_button.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

using namespace velto;
using namespace velto::test;
using namespace std::chrono_literals;

namespace {

// A local time in Kathmandu (the zone every test runs in) as an instant.
QDateTime kathmandu(int day, int hour, int minute) {
  return QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone("Asia/Kathmandu")).toUTC();
}

NotificationModel made(qint64 id, const QString& title, const QDateTime& createdAt, const QString& status,
                       const QString& type = QStringLiteral("info"), std::optional<qint64> reference = std::nullopt) {
  NotificationModel n = notification(id, status);
  n.title = title;
  n.message = QStringLiteral("Message of notification %1").arg(id);
  n.notificationType = type;
  n.referenceId = reference;
  n.createdAt = createdAt;
  n.updatedAt = createdAt;
  return n;
}

// The shell with the notifications screen over a scripted repository; "/order-details" is a plain page.
struct ScreenRig {
  FakeClock clock{kathmandu(14, 0, 10)};
  FakeClock::Scope scope{clock};
  ShellScene scene;
  ScriptedNotificationRepo repo{scene.deps.graphql};
  NotificationBloc bloc{repo};

  explicit ScreenRig(bool branchSelected = true) {
    scene.providers.addValue<NotificationBloc>(bloc);
    scene.router->setScreen(QStringLiteral("/order-details"), ShellScene::page(QStringLiteral("Order")));
    scene.branchBloc.emit(loadedBranches(false, branchSelected));
    scene.window.show();
  }
  NotificationsScreen* open() {
    scene.router->go(QStringLiteral("/notifications"));
    clock.advance(300ms);
    NotificationsScreen* screen = nullptr;
    waitUntil([&] {
      screen = scene.window.findChild<NotificationsScreen*>();
      return screen && screen->isVisible();
    });
    drainEventLoop(20ms);
    return screen;
  }
};

QWidget* openConfirmDialog() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* dialog = top->findChild<AppConfirmDialog*>(); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

}  // namespace

class NotificationsScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }

  // "Today" is the local calendar day: in Kathmandu (UTC+5:45) the first 5 h 45 min of a day are
  // still the previous day in UTC.
  void today_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("createdAt");
    QTest::addColumn<bool>("today");
    QTest::newRow("00:05 local is today at 00:10") << kathmandu(14, 0, 10) << kathmandu(14, 0, 5) << true;
    QTest::newRow("23:55 local yesterday") << kathmandu(14, 0, 10) << kathmandu(13, 23, 55) << false;
    QTest::newRow("05:00 local, evening") << kathmandu(14, 23, 50) << kathmandu(14, 5, 0) << true;
    QTest::newRow("06:00 local, evening") << kathmandu(14, 23, 50) << kathmandu(14, 6, 0) << true;
    QTest::newRow("same UTC day, local yesterday") << kathmandu(14, 6, 0) << kathmandu(13, 23, 0) << false;
    QTest::newRow("a local time without zone")
        << kathmandu(14, 0, 10) << QDateTime(QDate(2026, 12, 14), QTime(0, 1), Qt::LocalTime) << true;
  }
  void today() {
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, createdAt);
    QFETCH(bool, today);
    QCOMPARE(NotificationsScreen::isToday(createdAt, now), today);
  }

  // On screen, across the boundary: at 00:10 local the notification of 00:05 local (18:20 UTC the
  // day before) heads "Today", the one of 23:55 local "Earlier".
  void sectionsByTheLocalDay() {
    ScreenRig rig;
    rig.repo.lists[5] = {made(1, "Order created", kathmandu(14, 0, 5), "unread", "new_order", 41),
                         made(2, "Payment Confirmed", kathmandu(13, 23, 55), "read", "payment_confirmed")};
    NotificationsScreen* screen = rig.open();
    QVERIFY(screen);
    QCOMPARE(screen->sectionHeaders(), (QStringList{NotificationsScreen::kToday, NotificationsScreen::kEarlier}));
    QCOMPARE(screen->cards().size(), 2);
    QCOMPARE(screen->cards()[0]->notification().id, 1);
    QCOMPARE(screen->cards()[0]->ageText(), QStringLiteral("5m ago"));
    QCOMPARE(screen->cards()[1]->ageText(), QStringLiteral("15m ago"));

    // Only earlier ones: the list starts with "Earlier".
    rig.repo.lists[5] = {made(3, "Weekly summary", kathmandu(10, 9, 0), "read")};
    screen->refresh();
    drainEventLoop(20ms);
    QCOMPARE(screen->sectionHeaders(), QStringList{NotificationsScreen::kEarlier});
    QCOMPARE(screen->cards()[0]->ageText(), QStringLiteral("3d ago"));
  }

  void relativeTime_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("future") << -30 << "Just now";
    QTest::newRow("59 s") << 59 << "Just now";
    QTest::newRow("60 s") << 60 << "1m ago";
    QTest::newRow("59 min") << 59 * 60 + 59 << "59m ago";
    QTest::newRow("1 h 59 min") << 119 * 60 << "1h ago";
    QTest::newRow("23 h 59 min") << (23 * 60 + 59) * 60 << "23h ago";
    QTest::newRow("24 h") << 24 * 3600 << "1d ago";
    QTest::newRow("9 days") << 9 * 24 * 3600 + 5 << "9d ago";
  }
  void relativeTime() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    const QDateTime now = kathmandu(14, 12, 0);
    QCOMPARE(NotificationCard::relativeTime(now.addSecs(-seconds), now), text);
  }

  void styles_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("kind");
    QTest::newRow("payment before confirmed") << "PAYMENT Confirmed" << int(NotificationStyle::Kind::Payment);
    QTest::newRow("created") << "Order Created" << int(NotificationStyle::Kind::Created);
    QTest::newRow("progress") << "Order in progress" << int(NotificationStyle::Kind::Progress);
    QTest::newRow("confirmed") << "Booking confirmed" << int(NotificationStyle::Kind::Confirmed);
    QTest::newRow("none") << "Low stock" << int(NotificationStyle::Kind::Other);
  }
  void styles() {
    QFETCH(QString, title);
    QFETCH(int, kind);
    QCOMPARE(int(NotificationStyle::forTitle(title).kind), kind);
  }

  // A tap marks an unread card read; an order card with a reference then opens the order; an order
  // card without one only marks; a read card that is no order does nothing. Enter taps as a click does.
  void cardTaps() {
    ScreenRig rig;
    rig.repo.lists[5] = {made(1, "Order created", kathmandu(14, 0, 5), "unread", "new_order", 41),
                         made(2, "Order created", kathmandu(14, 0, 4), "unread", "NEW_ORDER"),
                         made(3, "Weekly summary", kathmandu(13, 9, 0), "read")};
    NotificationsScreen* screen = rig.open();
    QVERIFY(screen);
    QList<NotificationCard*> cards = screen->cards();
    QVERIFY(cards[0]->linksOrder());
    QVERIFY(cards[0]->accessibleName().contains(QStringLiteral("Order created #41")));
    QVERIFY(cards[0]->accessibleName().contains(QStringLiteral("View Order")));
    QVERIFY(!cards[1]->linksOrder());

    QTest::mouseClick(cards[2], Qt::LeftButton);
    drainEventLoop(10ms);
    QVERIFY(rig.repo.marks.isEmpty());
    QCOMPARE(rig.scene.router->location(), QStringLiteral("/notifications"));

    QTest::mouseClick(cards[1], Qt::LeftButton);
    drainEventLoop(10ms);
    QCOMPARE(rig.repo.marks, (QList<qint64>{2}));
    QCOMPARE(rig.scene.router->location(), QStringLiteral("/notifications"));

    cards = screen->cards();
    cards[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cards[0], Qt::Key_Return);
    drainEventLoop(10ms);
    QCOMPARE(rig.repo.marks, (QList<qint64>{2, 1}));
    QVERIFY(waitUntil([&] { return rig.scene.router->location() == QStringLiteral("/order-details"); }));
  }

  // "Mark all read" asks first, by keyboard alone: the dialog takes the focus; Cancel sends nothing,
  // Confirm marks all of the selected branch and refreshes.
  void markAllRead() {
    ScreenRig rig;
    rig.repo.lists[5] = {made(1, "Order created", kathmandu(14, 0, 5), "unread", "new_order", 41)};
    NotificationsScreen* screen = rig.open();
    QVERIFY(screen);
    QPushButton* markAll = screen->markAllButton();
    QCOMPARE(markAll->accessibleName().isEmpty() ? markAll->text() : markAll->accessibleName(),
             NotificationsScreen::kMarkAllRead);
    markAll->setFocus(Qt::TabFocusReason);
    QTest::keyClick(markAll, Qt::Key_Return);
    QWidget* dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return openConfirmDialog() == nullptr; }));
    QVERIFY(rig.repo.markAlls.isEmpty());

    QTest::keyClick(markAll, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    savePicture(rig.scene.window, QStringLiteral("notifications"), QStringLiteral("mark_all_dialog.png"));
    auto* confirm = static_cast<AppConfirmDialog*>(dialog)->confirmButton();
    confirm->setFocus(Qt::TabFocusReason);
    QTest::keyClick(confirm, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !rig.repo.markAlls.isEmpty(); }));
    QCOMPARE(rig.repo.markAlls, (QList<qint64>{5}));
    QVERIFY(waitUntil([&] { return rig.repo.fetches.size() == 2; }));
  }

  // Without a selected branch nothing is fetched, and "Mark all read" closes without sending.
  void noSelectedBranch() {
    ScreenRig rig(false);
    NotificationsScreen* screen = rig.open();
    QVERIFY(screen);
    QVERIFY(rig.repo.fetches.isEmpty());
    QTest::mouseClick(screen->markAllButton(), Qt::LeftButton);
    QWidget* dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    QTest::mouseClick(static_cast<AppConfirmDialog*>(dialog)->confirmButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return openConfirmDialog() == nullptr; }));
    QVERIFY(rig.repo.markAlls.isEmpty());
  }

  // The bodies by state: spinner, list with the slim bar while refreshing, empty view, error with
  // "Try Again" that fetches again.
  void bodies() {
    ScreenRig rig;
    rig.repo.lists[5] = {made(1, "Payment Confirmed", kathmandu(14, 0, 5), "unread", "payment_confirmed", 41),
                         made(2, "Order created", kathmandu(13, 22, 40), "unread", "new_order", 40),
                         made(3, "Order in progress", kathmandu(13, 21, 0), "read", "order_prepared", 39),
                         made(4, "Low stock alert", kathmandu(12, 10, 0), "read", "low_stock_alert")};
    rig.scene.router->go(QStringLiteral("/notifications"));
    NotificationsScreen* screen = nullptr;
    QVERIFY(waitUntil([&] { return (screen = rig.scene.window.findChild<NotificationsScreen*>()) != nullptr; }));
    QCOMPARE(screen->listPage()->view(), ListPage::View::Loading);
    rig.clock.advance(300ms);
    QVERIFY(waitUntil([&] { return screen->listPage()->view() == ListPage::View::List; }));
    savePicture(rig.scene.window, QStringLiteral("notifications"), QStringLiteral("list.png"));

    rig.repo.lists[5] = {};
    screen->refresh();
    QVERIFY(waitUntil([&] { return screen->listPage()->view() == ListPage::View::Empty; }));
    savePicture(rig.scene.window, QStringLiteral("notifications"), QStringLiteral("empty.png"));

    rig.repo.fetchFailure = std::make_exception_ptr(AppException(QStringLiteral("No internet connection")));
    screen->refresh();
    QVERIFY(waitUntil([&] { return screen->listPage()->view() == ListPage::View::Failure; }));
    QCOMPARE(screen->listPage()->failureText(), QStringLiteral("No internet connection"));
    QCOMPARE(screen->listPage()->retryButton()->text(), QStringLiteral("Try Again"));
    savePicture(rig.scene.window, QStringLiteral("notifications"), QStringLiteral("error.png"));
    rig.repo.fetchFailure = nullptr;
    const int before = static_cast<int>(rig.repo.fetches.size());
    QTest::mouseClick(screen->listPage()->retryButton(), Qt::LeftButton);
    rig.clock.advance(300ms);
    QVERIFY(waitUntil([&] { return rig.repo.fetches.size() == before + 1; }));
  }

  // A banner: leaves by itself after 4 s; three in a row stack and each leaves 4 s after its own
  // arrival; a tap removes it at once and runs the action once; Escape and the close button slide
  // it out; F8 brings the keyboard to the newest; assistive technology hears an alert.
  void banner() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    QList<QAccessible::Event> events;
    const a11y::EventListener previous =
        a11y::setEventListener([&events](QAccessibleEvent* event) { events << event->type(); });
    int taps = 0;
    QPointer<InAppNotificationBanner> first =
        InAppNotification::show(&window, "New order created", "Order ORD-000041 was placed.", [&taps] { ++taps; });
    QVERIFY(events.contains(QAccessible::Alert));
    a11y::setEventListener(previous);
    QCOMPARE(first->geometry().right() + 1, 1280 - InAppNotificationBanner::kRight + 6);
    clock.advance(2000ms);
    QPointer<InAppNotificationBanner> second = InAppNotification::show(&window, "Second", "m", nullptr);
    QPointer<InAppNotificationBanner> third = InAppNotification::show(&window, "Third", "m", nullptr);
    clock.advance(2000ms);
    QVERIFY(waitUntil([&] { return !first; }));
    QVERIFY(second && third);
    clock.advance(2000ms);
    QVERIFY(waitUntil([&] { return !second && !third; }));
    QCOMPARE(taps, 0);

    QPointer<InAppNotificationBanner> tapped = InAppNotification::show(&window, "Tap me", "m", [&taps] { ++taps; });
    QTest::keyClick(&window, Qt::Key_F8);
    QVERIFY(waitUntil([&] { return tapped && tapped->hasFocus(); }));
    QTest::keyClick(tapped, Qt::Key_Return);
    QCOMPARE(taps, 1);
    QVERIFY(tapped->isRemoved());
    clock.advance(4000ms);
    QCOMPARE(taps, 1);

    QPointer<InAppNotificationBanner> escaped = InAppNotification::show(&window, "Escape", "m", [&taps] { ++taps; });
    escaped->setFocus();
    QTest::keyClick(escaped, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !escaped; }, 2s));
    QPointer<InAppNotificationBanner> closed = InAppNotification::show(&window, "Close", "m", [&taps] { ++taps; });
    QCOMPARE(closed->closeButton()->accessibleName(), InAppNotificationBanner::kCloseName);
    clock.advance(3900ms);
    QTest::mouseClick(closed->closeButton(), Qt::LeftButton);
    clock.advance(200ms);  // the time-out passes while it slides out: still removed once
    QVERIFY(waitUntil([&] { return !closed; }, 2s));
    QCOMPARE(taps, 1);
  }
};

VELTO_TEST_CLASS(NotificationsScreenTest);
#include "notifications_screen_test.moc"
