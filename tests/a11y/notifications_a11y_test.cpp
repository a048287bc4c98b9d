// The notifications screen and the live banner as a screen reader and the keyboard find them: every
// control named, with a role and an action, and Tab reaching each of them.
#include "blocs/notification_bloc/notification_bloc.h"
#include "screens/notifications/notifications_screen.h"
#include "support/a11y_fixture.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/notifications_fixture.h"
#include "support/shell_scene.h"
#include "support/test_registry.h"
#include "widgets/in_app_notification.h"

#include <QTest>

using namespace velto;
using namespace velto::test;
using namespace std::chrono_literals;

// Both checks share one scene, so the banner is judged on top of a screen that already passed
// alone. Q_OBJECT in a .cpp file needs the .moc include at the end, or the test slots have no
// meta-object code.
class NotificationsA11yTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }

  void screenAndBanner() {
    FakeClock clock;
    // Declared before the scene and the bloc, so it is destroyed after them: whatever they do with
    // time while closing still meets the fake clock.
    FakeClock::Scope scope(clock);
    ShellScene scene;
    ScriptedNotificationRepo repo(scene.deps.graphql);
    NotificationBloc bloc(repo);
    scene.providers.addValue<NotificationBloc>(bloc);
    // This card is marked read, is of type info and refers to nothing, so the checks below cover
    // two differing cards.
    NotificationModel read = notification(2, NotificationModel::kRead);
    read.title = QStringLiteral("Weekly summary");
    read.notificationType = QStringLiteral("info");
    read.referenceId.reset();
    repo.lists[5] = {notification(1), read};
    scene.branchBloc.emit(loadedBranches(false));
    activate(scene.window);
    scene.router->go(QStringLiteral("/notifications"));
    clock.advance(300ms);
    NotificationsScreen* screen = nullptr;
    // The tree is only worth reading once both scripted notifications have become cards; a reading
    // before that would leave their names unchecked.
    QVERIFY(waitUntil([&] {
      screen = scene.window.findChild<NotificationsScreen*>();
      return screen && screen->cards().size() == 2;
    }));

    const AccessibleTree tree(&scene.window);
    const QStringList faults = accessibilityFaults(tree);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY(tree.find(QAccessible::Heading, NotificationsScreen::kTitle));
    QVERIFY(tree.find(QAccessible::Heading, NotificationsScreen::kToday));
    // Tab stops are compared by accessible name, so a control that Tab reaches under another name
    // fails here as well.
    const QStringList cycle = tabCycle(&scene.window);
    QVERIFY2(cycle.contains(NotificationsScreen::kMarkAllRead), qPrintable(cycle.join(" | ")));
    for (NotificationCard* card : screen->cards()) {
      QVERIFY2(cycle.contains(card->accessibleName()), qPrintable(card->accessibleName()));
    }

    // The banner: named, its close button too; F8 reaches it, Tab goes on to the close button, Enter there closes it.
    InAppNotificationBanner* banner =
        InAppNotification::show(&scene.window, QStringLiteral("New order created"), QStringLiteral("ORD-000041"), {});
    // A fresh tree is made because the first one was built before the banner was shown.
    const AccessibleTree withBanner(&scene.window);
    const QStringList bannerFaults = accessibilityFaults(withBanner);
    QVERIFY2(bannerFaults.isEmpty(), qPrintable(bannerFaults.join('\n')));
    QVERIFY(withBanner.find(banner->accessibleName()));
    QVERIFY(withBanner.find(InAppNotificationBanner::kCloseName));
    // Each key goes to the widget that holds the focus at that moment, so the steps down to Return
    // depend on their order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QCOMPARE(focusedName(), banner->accessibleName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedName(), InAppNotificationBanner::kCloseName);
    // QPointer turns null when the banner is destroyed, so the wait proves that it is deleted and
    // not merely hidden.
    QPointer<InAppNotificationBanner> watched(banner);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return !watched; }, 2s));
  }
};

VELTO_TEST_CLASS(NotificationsA11yTest);
#include "notifications_a11y_test.moc"
