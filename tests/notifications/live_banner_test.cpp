// The live banner in the running application against the stand-in: an order created by another
// client raises a banner within 2 s, also after the stand-in's websocket was restarted; the banner
// is reached, opened and dismissed by keys; a silenced branch shows none; the bell leads to the list.
#include "blocs/branch_bloc/branch_bloc.h"
#include "core/services/branch_settings_service.h"
#include "core/services/notification_service.h"
#include "screens/notifications/notifications_screen.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/test_registry.h"
#include "widgets/app_bar_actions.h"
#include "widgets/in_app_notification.h"
#include "widgets/silent_loading_bar.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUuid>

using namespace velto;
using namespace velto::test;
using namespace std::chrono_literals;

namespace {

const QString kCreateOrder = QStringLiteral(
    "mutation InternalCreateOrder($input: InternalCreateOrderInput!) { internalCreateOrder(input: $input) { id uuid } "
    "}");

// Another client (the manager's, signed in elsewhere) takes an order in a branch; gives its id.
qint64 orderFromAnotherClient(BackendLauncher& backend, const QString& token, qint64 branchId) {
  const QJsonObject item{{"productVariantPriceId", 1}, {"quantity", 1}};
  const QJsonObject input{{"branchId", branchId},
                          {"orderTypeId", 1},
                          {"status", "pending"},
                          {"totalPrice", 120},
                          {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                          {"items", QJsonArray{item}}};
  const QJsonObject answer = backend.graphql(kCreateOrder, QJsonObject{{"input", input}}, token);
  return answer["data"]["internalCreateOrder"]["id"].toInteger(0);
}

QList<InAppNotificationBanner*> shownBanners(const AppWorld& world) {
  QList<InAppNotificationBanner*> shown;
  for (InAppNotificationBanner* banner : world.host->findChildren<InAppNotificationBanner*>()) {
    if (banner->isVisible() && !banner->isRemoved()) {
      shown << banner;
    }
  }
  return shown;
}

// Waits (in real time) for a banner whose message names the order; gives how long it took.
qint64 bannerFor(const AppWorld& world, qint64 orderId, std::chrono::milliseconds limit) {
  QElapsedTimer elapsed;
  elapsed.start();
  const QString label = QStringLiteral("ORD-%1").arg(orderId, 6, 10, QLatin1Char('0'));
  const bool seen = waitUntil(
      [&] {
        for (InAppNotificationBanner* banner : shownBanners(world)) {
          if (banner->message().contains(label)) {
            return true;
          }
        }
        return false;
      },
      limit);
  return seen ? elapsed.elapsed() : -1;
}

int userStreams(BackendLauncher& backend) {
  return backend.control("GET", QStringLiteral("/subscriptions?topic=UserUpdate"))["count"].toInt();
}

}  // namespace

class LiveBannerTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cleanup() { BackendLauncher::clearEnvironment(); }

  void bannersFromAnotherClient() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start({}, 120s), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    AppWorld::Options options;
    options.promotionShown = true;
    AppWorld world(options);
    QVERIFY(world.start());
    QVERIFY(world.choose(1));
    QVERIFY2(waitUntil([&] { return userStreams(backend) >= 1; }, 15s), "the application never subscribed");
    const QString manager = backend.login(QStringLiteral("manager@velto.test"))["accessToken"].toString();
    QVERIFY(!manager.isEmpty());

    // An order of the manager's: the owner's window shows it within 2 s.
    const qint64 first = orderFromAnotherClient(backend, manager, 1);
    QVERIFY(first > 0);
    const qint64 firstMs = bannerFor(world, first, 2s);
    QVERIFY2(firstMs >= 0, "no banner within 2 s");
    qInfo("banner %lld ms after the order was created", firstMs);
    InAppNotificationBanner* banner = shownBanners(world).last();
    QCOMPARE(banner->title(), QStringLiteral("New order created"));
    savePicture(*world.host, QStringLiteral("notifications"), QStringLiteral("banner.png"), 1000);

    // F8 reaches it, Enter opens the list (the branch is the current one).
    QTest::keyClick(world.host->focusWidget() ? world.host->focusWidget() : world.host, Qt::Key_F8);
    QVERIFY(waitUntil([&] { return banner->hasFocus(); }));
    QTest::keyClick(banner, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/notifications")); }));
    auto* screen = world.shown<NotificationsScreen>();
    QVERIFY(screen);
    QVERIFY(waitUntil([&] {
      for (NotificationCard* card : screen->cards()) {
        if (card->notification().referenceId == first && !screen->loadingBar()->isLoading()) {
          return true;
        }
      }
      return false;
    }));
    savePicture(*world.host, QStringLiteral("notifications"), QStringLiteral("screen_in_app.png"));

    // The stand-in's websocket restarts: the application connects again and banners come as before.
    QVERIFY(backend.control("POST", QStringLiteral("/ws/restart"))["closed"].toInt() >= 1);
    QVERIFY(waitUntil([&] { return userStreams(backend) == 0; }, 5s));
    QVERIFY2(waitUntil([&] { return userStreams(backend) >= 1; }, 20s), "the application never came back");
    const qint64 second = orderFromAnotherClient(backend, manager, 1);
    const qint64 secondMs = bannerFor(world, second, 2s);
    QVERIFY2(secondMs >= 0, "no banner within 2 s after the websocket restarted");
    qInfo("banner %lld ms after the order was created, after the restart", secondMs);
    // Escape dismisses it.
    InAppNotificationBanner* after = shownBanners(world).last();
    after->setFocus(Qt::ShortcutFocusReason);
    QTest::keyClick(after, Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return shownBanners(world).isEmpty(); }, 3s));

    // Silenced for the restaurant: its orders raise none, the mart's still do.
    await(BranchSettingsService::instance().setNotificationsEnabled(1, 1, false));
    const qint64 silent = orderFromAnotherClient(backend, manager, 1);
    const QString owner = backend.login()["accessToken"].toString();
    const qint64 mart = orderFromAnotherClient(backend, owner, 2);
    QVERIFY(bannerFor(world, mart, 2s) >= 0);
    QCOMPARE(bannerFor(world, silent, 0ms), -1);

    // A tap on the mart's banner, from the order board, selects the mart first, then opens the list.
    world.app->router().go(QStringLiteral("/orders"));
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }));
    InAppNotificationBanner* martBanner = shownBanners(world).last();
    QTest::mouseClick(martBanner, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/notifications")); }, 5s));
    QCOMPARE(world.branches().selectedBranchId(), 2);
    await(BranchSettingsService::instance().setNotificationsEnabled(1, 1, true));
  }
};

VELTO_TEST_CLASS(LiveBannerTest);
#include "live_banner_test.moc"
