/*
 * Pins the application's route table to two hand-written path lists and checks how locations are
 * matched against it. One test slot walks both halves of the table, collecting paths while
 * checking each entry's placement and lookup, and then compares the collected lists with the
 * expected ones. Sample locations then exercise the parameterised route, and a last pass gathers
 * the paths whose flags are set. QCOMPARE and QVERIFY return from the slot on failure, so an early
 * mismatch hides the later checks.
 */
#include "core/router/routes.h"
#include "support/test_registry.h"

#include <QTest>

using namespace velto;

class RouteTableTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Every location of the application, in its fixed order and place; each path matches its own
  // route and nothing else.
  void everyLocationInItsPlace() {
    // Order counts here and in the shell list: adding, moving or removing a route in the table
    // needs the same change at the same position.
    const QStringList fullWindow = {
        "/",
        "/login",
        "/signup",
        "/device-gate",
        "/devices",
        "/select-branch",
        "/create-branch",
        "/branch-details",
        "/profile",
        "/checkout",
        "/customer-bill-preview",
        "/preview-order-details",
        "/email-verification",
        "/welcome",
        "/reset-password",
        "/reset-password-verify",
        "/enter-new-password",
        "/setup-branch-billing-profile",
        "/update-cbms-credentials",
        "/link-branch-to-entity",
        "/pos-staff-login",
    };
    const QStringList shell = {
        "/orders",
        "/order-details",
        "/categories",
        "/products",
        "/properties",
        "/create-property",
        "/edit-property",
        "/notifications",
        "/order-history",
        "/bill-history",
        "/reports",
        "/finance",
        "/create-sales-return",
        "/activity-log",
        "/materialized-view",
        "/product-details",
        "/edit-product",
        "/drafts",
        "/menus",
        "/menu-products",
        "/collections",
        "/collection-details",
        "/add-order",
        "/add-item-to-order",
        "/create-collection",
        "/edit-collection",
        "/select-collection-products",
        "/create-category",
        "/edit-category",
        "/category-details",
        "/members",
        "/invite-member",
        "/domains",
        "/edit-domain",
        "/branch-settings",
        "/printers",
        "/inventory/stocks",
        "/inventory/stock-detail",
        "/inventory/add-stock",
        "/inventory/activity/:type/:id",
        "/inventory/create-stock-in",
        "/inventory/create-stock-closing",
        "/inventory/stock-ledger",
        "/inventory/dashboard",
        "/inventory/activities",
        "/inventory/barcode-add-to-menu",
        "/inventory/barcode-manual-entry",
    };
    // Held by reference because the checks below compare addresses: matchRoute must return a
    // pointer to the very entry in this table, and a copy's entries would have other addresses.
    const AppRouteTable& table = appRoutes();
    QStringList haveFull;
    for (const RouteDefinition& route : table.fullWindow) {
      haveFull << route.path;
      QCOMPARE(route.placement, RoutePlacement::FullWindow);
      // Comparing pointers rather than paths also catches a path listed twice, since one lookup
      // cannot return both entries.
      QCOMPARE(matchRoute(route.path), &route);
    }
    QStringList haveShell;
    for (const RouteDefinition& route : table.shell) {
      haveShell << route.path;
      QCOMPARE(route.placement, RoutePlacement::Shell);
      // A path with a colon is a pattern, not a location a user visits, so it is left out here and
      // matched below with real segments.
      if (!route.path.contains(QLatin1Char(':'))) {
        QCOMPARE(matchRoute(route.path), &route);
      }
    }
    QCOMPARE(haveFull, fullWindow);
    QCOMPARE(haveShell, shell);

    QHash<QString, QString> parameters;
    // The segments fill the placeholders in order, stored under their names without the colon:
    // "SALE" for "type" and "4" for "id".
    QCOMPARE(matchRoute(QStringLiteral("/inventory/activity/SALE/4"), &parameters)->path,
             QStringLiteral("/inventory/activity/:type/:id"));
    QCOMPARE(parameters.value(QStringLiteral("type")), QStringLiteral("SALE"));
    // The pattern has four segments. This location has three and the next has five, so neither
    // matches; a trailing slash also prevents a match.
    QVERIFY(!matchRoute(QStringLiteral("/inventory/activity/SALE")));
    QVERIFY(!matchRoute(QStringLiteral("/inventory/activity/SALE/4/5")));
    QVERIFY(!matchRoute(QStringLiteral("/orders/")));

    // The routes that show the drawer themselves, have their own state holders or an exit guard.
    QStringList drawer, scoped, guarded;
    // Full-window routes are visited first, so each expected list below follows table order, with
    // shell routes last.
    for (const auto* list : {&table.fullWindow, &table.shell}) {
      for (const RouteDefinition& route : *list) {
        if (route.withDrawer) drawer << route.path;
        if (route.hasScopedState) scoped << route.path;
        if (route.hasExitGuard) guarded << route.path;
      }
    }
    QCOMPARE(drawer, (QStringList{"/device-gate", "/devices", "/setup-branch-billing-profile"}));
    QCOMPARE(scoped, (QStringList{"/devices", "/setup-branch-billing-profile", "/update-cbms-credentials",
                                  "/link-branch-to-entity"}));
    QCOMPARE(guarded, QStringList{"/add-order"});
  }
};

VELTO_TEST_CLASS(RouteTableTest);
#include "routes_test.moc"
