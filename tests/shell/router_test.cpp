#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/bloc/providers.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "shell/router/app_router.h"
#include "shell/router/not_found_page.h"
#include "support/await.h"
#include "support/shell_fixture.h"
#include "support/test_registry.h"
#include "widgets/custom_error_widget.h"
#include "widgets/focus_keys.h"
#include "widgets/responsive_modal_util.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace velto;
using velto::test::AuthDependencies;
using velto::test::TestAuthBloc;
using velto::test::TestPosSessionBloc;

// A screen that keeps what the router handed it.
class ProbeScreen : public QWidget {
  Q_OBJECT
 public:
  ProbeScreen(AppContext& context, const RouteState& state) : context(context), state(state) {}
  AppContext& context;
  RouteState state;
};

// Answers an exit guard when the test says so.
class Gate : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void answered(bool leave);
};

namespace {

// State holders whose state the test sets directly.

// A record kind that the route table does not know.
struct BranchRecord {
  int id = 0;
};

// Something a route provides for its own page only.
struct RouteScoped {
  explicit RouteScoped(bool& alive) : alive(alive) { alive = true; }
  ~RouteScoped() { alive = false; }
  bool& alive;
};

ScreenFactory probe() {
  return [](AppContext& context, const RouteState& state) { return std::make_unique<ProbeScreen>(context, state); };
}

// The screen the user sees: the current page of the router's view, inside the shell if it is one.
QWidget* visibleScreen(AppRouter& router) {
  QWidget* page = static_cast<QStackedWidget*>(router.view())->currentWidget();
  if (auto* shell = qobject_cast<QStackedWidget*>(router.shellNavigatorWidget()); shell && page->isAncestorOf(shell)) {
    page = shell->currentWidget();
  }
  if (auto* screen = page->findChild<ProbeScreen*>()) {
    return screen;
  }
  if (auto* notFound = page->findChild<NotFoundPage*>()) {
    return notFound;
  }
  return page->findChild<CustomErrorWidget*>();
}

ProbeScreen* visibleProbe(AppRouter& router) { return dynamic_cast<ProbeScreen*>(visibleScreen(router)); }

void settle() {
  // Queued refreshes and the deferred deletion of removed pages.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

QCoro::Task<bool> answerFrom(QPointer<Gate> gate) {
  const bool answer = co_await qCoro(gate.data(), &Gate::answered);
  co_return answer;
}

}  // namespace

class RouterTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() {
    m_providers = std::make_unique<Providers>();
    m_host = std::make_unique<QWidget>();
    m_router = std::make_unique<AppRouter>(*m_providers, *m_host);
    for (const char* path : {"/", "/login", "/orders", "/order-details", "/categories", "/profile", "/devices",
                             "/email-verification", "/inventory/activity/:type/:id", "/branch-details", "/add-order",
                             "/inventory/barcode-manual-entry", "/edit-product"}) {
      m_router->setScreen(QString::fromLatin1(path), probe());
    }
  }
  void cleanup() {
    m_router.reset();
    m_host.reset();
    m_providers.reset();
    settle();
    setUnhandledErrorReporter({});
  }

  // go replaces the stack, push stacks (inside the shell for shell routes), pop unstacks down to
  // the last page; removed pages and their screens are destroyed.
  void goPushPop() {
    AppRouter& router = *m_router;
    router.go(QStringLiteral("/orders"));
    QCOMPARE(router.location(), QStringLiteral("/orders"));
    QVERIFY(!router.canPop());
    QVERIFY(router.shellNavigatorWidget());

    router.push(QStringLiteral("/order-details"));
    router.push(QStringLiteral("/profile"));
    QCOMPARE(router.stackLocations(), (QStringList{"/orders", "/order-details", "/profile"}));
    QCOMPARE(router.shellLocation(), QStringLiteral("/orders"));
    QCOMPARE(visibleProbe(router)->state.location, QStringLiteral("/profile"));

    router.pop();
    QCOMPARE(router.location(), QStringLiteral("/order-details"));
    QCOMPARE(visibleProbe(router)->state.location, QStringLiteral("/order-details"));
    router.pop();
    QCOMPARE(router.location(), QStringLiteral("/orders"));
    router.pop();  // nothing below
    QCOMPARE(router.stackLocations(), QStringList{"/orders"});

    router.push(QStringLiteral("/order-details"));
    router.go(QStringLiteral("/categories"));
    QCOMPARE(router.stackLocations(), QStringList{"/categories"});
    QCOMPARE(router.shellLocation(), QStringLiteral("/categories"));
    settle();
    QCOMPARE(router.view()->findChildren<ProbeScreen*>().size(), 1);

    // Going to a full-window route leaves the shell; the screen of the location shown is visible.
    router.go(QStringLiteral("/login"));
    QCOMPARE(router.stackLocations(), QStringList{"/login"});
    QVERIFY(!router.shellNavigatorWidget());
    settle();
    QCOMPARE(router.view()->findChildren<ProbeScreen*>().size(), 1);
    QCOMPARE(visibleProbe(router)->state.location, QStringLiteral("/login"));
  }

  // The one argument object reaches the screen; path segments are parsed; every screen gets the
  // providers and the router in its context.
  void argumentsReachTheScreen() {
    AppRouter& router = *m_router;
    router.go(QStringLiteral("/orders"));
    router.push(QStringLiteral("/devices"), 7);
    ProbeScreen* devices = visibleProbe(router);
    QVERIFY(devices);
    QCOMPARE(devices->state.argument<int>(), 7);
    QCOMPARE(&devices->context.router, &router);
    QCOMPARE(&devices->context.providers, m_providers.get());
    QCOMPARE(&devices->context.snackbarHost, m_host.get());

    router.go(QStringLiteral("/inventory/activity/PURCHASE/12"));
    ProbeScreen* activity = visibleProbe(router);
    QVERIFY(activity);
    QCOMPARE(activity->state.path, QStringLiteral("/inventory/activity/:type/:id"));
    QCOMPARE(activity->state.pathParameter(QStringLiteral("type")), QStringLiteral("PURCHASE"));
    QCOMPARE(activity->state.intPathParameter(QStringLiteral("id")), 12);

    router.go(QStringLiteral("/email-verification"),
              ArgumentMap{{QStringLiteral("id"), 3}, {QStringLiteral("email"), QStringLiteral("a@b.np")}});
    ProbeScreen* verification = visibleProbe(router);
    QVERIFY(verification);
    const auto& map = verification->state.argument<ArgumentMap>();
    QCOMPARE(requiredEntry<QString>(map, QStringLiteral("email")), QStringLiteral("a@b.np"));
    QCOMPARE(optionalEntry<QString>(map, QStringLiteral("expiresAt")), std::nullopt);

    // Both forms of a two-form argument are accepted.
    router.go(QStringLiteral("/edit-product"), BranchRecord{1});
    QVERIFY(visibleProbe(router));
    router.go(QStringLiteral("/edit-product"),
              ArgumentMap{{QStringLiteral("product"), BranchRecord{1}}, {QStringLiteral("deleteOnDiscard"), true}});
    QVERIFY(visibleProbe(router));
  }

  // An unfit argument makes the screen's build fail: the error view takes the screen's place, the
  // failure is reported with where it happened, and the screen's factory is not asked.
  void unfitArgumentsShowTheErrorView() {
    QStringList reported;
    setUnhandledErrorReporter([&reported](const QString&, const QString& context) { reported << context; });
    AppRouter& router = *m_router;
    int built = 0;
    router.setScreen(QStringLiteral("/branch-details"), [&built](AppContext& context, const RouteState& state) {
      ++built;
      state.argument<BranchRecord>();
      return std::make_unique<ProbeScreen>(context, state);
    });

    struct Case {
      QString location;
      std::any extra;
      int factoryCalls;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/devices"), {}, 0},                            // required branch id missing
        {QStringLiteral("/devices"), QStringLiteral("7"), 0},           // branch id of another kind
        {QStringLiteral("/inventory/activity/PURCHASE/x12"), {}, 0},    // id segment not a number
        {QStringLiteral("/inventory/barcode-manual-entry"), 12345, 0},  // barcode must be text
        {QStringLiteral("/email-verification"), ArgumentMap{{QStringLiteral("email"), QStringLiteral("a@b")}}, 0},
        {QStringLiteral("/edit-product"), ArgumentMap{{QStringLiteral("deleteOnDiscard"), true}}, 0},
        {QStringLiteral("/branch-details"), 5, 1},  // the screen finds a record of another kind
    };
    for (const Case& unfit : cases) {
      built = 0;
      reported.clear();
      router.go(QStringLiteral("/orders"));
      router.push(unfit.location, unfit.extra);
      QVERIFY2(dynamic_cast<CustomErrorWidget*>(visibleScreen(router)), qPrintable(unfit.location));
      QCOMPARE(built, unfit.factoryCalls);
      QCOMPARE(reported, QStringList{"building " + unfit.location});
      QCOMPARE(router.location(), unfit.location);
    }

    // "Go to Dashboard" leads to the order dashboard.
    auto* action = visibleScreen(router)->findChild<QPushButton*>();
    QCOMPARE(action->text(), QStringLiteral("Go to Dashboard"));
    action->click();
    settle();
    QCOMPARE(router.stackLocations(), QStringList{"/orders"});
  }

  // A location without a route, and a route whose screen is not attached, show the not-found
  // page with a sentence for the user, never the route; "Home" goes to "/".
  void notFoundPage() {
    AppRouter& router = *m_router;
    router.go(QStringLiteral("/nowhere?x=1"));
    auto* page = dynamic_cast<NotFoundPage*>(visibleScreen(router));
    QVERIFY(page);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("notFoundTitle"))->text(), QStringLiteral("Page Not Found"));
    const QString sentence = QStringLiteral("This page is not available. Go back to the home page to carry on.");
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("notFoundMessage"))->text(), sentence);
    router.go(QStringLiteral("/Orders"));  // paths are matched case-sensitively
    QVERIFY(dynamic_cast<NotFoundPage*>(visibleScreen(router)));

    router.go(QStringLiteral("/reports"));
    page = dynamic_cast<NotFoundPage*>(visibleScreen(router));
    QVERIFY(page);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("notFoundMessage"))->text(), sentence);
    QVERIFY(!router.hasScreen(QStringLiteral("/reports")));
    QVERIFY(router.hasScreen(QStringLiteral("/orders")));

    auto* home = page->findChild<QPushButton*>(QStringLiteral("notFoundHome"));
    QCOMPARE(home->text(), QStringLiteral("Home"));
    home->click();
    settle();
    QCOMPARE(router.stackLocations(), QStringList{"/"});
    QVERIFY(visibleProbe(router));
  }

  // Navigation runs through the redirect, and a redirect that never settles ends on the
  // not-found page with its reason instead of hanging.
  void navigationFollowsTheRedirect() {
    AppRouter& router = *m_router;
    router.setRedirect([](const QString& location) -> std::optional<QString> {
      if (location == QLatin1String("/categories")) {
        return QStringLiteral("/orders");
      }
      if (location == QLatin1String("/profile")) {
        return QStringLiteral("/login");
      }
      if (location == QLatin1String("/login")) {
        return QStringLiteral("/profile");
      }
      return std::nullopt;
    });
    router.go(QStringLiteral("/categories"));
    QCOMPARE(router.stackLocations(), QStringList{"/orders"});
    router.push(QStringLiteral("/categories"));
    QCOMPARE(router.stackLocations(), (QStringList{"/orders", "/orders"}));

    router.go(QStringLiteral("/profile"));
    auto* page = dynamic_cast<NotFoundPage*>(visibleScreen(router));
    QVERIFY(page);
    // The loop is the developers' concern: the page says nothing of routes.
    QVERIFY(!page->findChild<QLabel*>(QStringLiteral("notFoundMessage"))->text().contains(QLatin1String("/profile")));
  }

  // The application's router follows the sign-in state, the POS flag and the POS session: each
  // change re-evaluates the redirect for the location shown.
  void redirectRerunsOnStateChanges() {
    AuthDependencies deps;
    TestAuthBloc auth(deps);
    PosModeService posMode;
    TestPosSessionBloc session;
    QObject owner;
    AppRouter& router = AppRouter::createRouter(auth, posMode, session, *m_providers, *m_host, &owner);
    for (const char* path : {"/", "/login", "/orders", "/pos-staff-login", "/select-branch", "/printers"}) {
      router.setScreen(QString::fromLatin1(path), probe());
    }
    TestAuthBloc otherAuth(deps);
    QCOMPARE(&AppRouter::createRouter(otherAuth, posMode, session, *m_providers, *m_host, &owner), &router);

    // Start: the landing page while everything is still being determined.
    QCOMPARE(router.location(), QStringLiteral("/"));
    router.go(QStringLiteral("/orders"));
    QCOMPARE(router.location(), QStringLiteral("/orders"));  // sign-in still loading: stays
    auth.emit(AuthenticationLoading{});
    settle();
    QCOMPARE(router.location(), QStringLiteral("/orders"));

    session.emit(PosSessionNoSession{});
    auth.emit(AuthenticationUnauthenticated{});
    settle();
    QCOMPARE(router.location(), QStringLiteral("/login"));

    // The second router was bound to nothing: its state holder changes nothing.
    otherAuth.emit(AuthenticationAuthenticated{});
    settle();
    QCOMPARE(router.location(), QStringLiteral("/login"));

    auth.emit(AuthenticationAuthenticated{});
    settle();
    QCOMPARE(router.location(), QStringLiteral("/orders"));
    QVERIFY(visibleProbe(router));

    posMode.togglePosMode(true);
    settle();
    QCOMPARE(router.location(), QStringLiteral("/pos-staff-login"));
    router.go(QStringLiteral("/printers"));
    QCOMPARE(router.location(), QStringLiteral("/printers"));

    session.emit(PosSessionActive{UserModel{9, "Gita", "Shah", "gita@example.com", {}, {}}});
    settle();
    QCOMPARE(router.location(), QStringLiteral("/printers"));
    router.go(QStringLiteral("/select-branch"));
    QCOMPARE(router.location(), QStringLiteral("/orders"));

    session.emit(StaffLoginRequired{});
    settle();
    QCOMPARE(router.location(), QStringLiteral("/pos-staff-login"));

    posMode.togglePosMode(false);
    settle();
    QCOMPARE(router.location(), QStringLiteral("/orders"));
  }

  // Each state a state holder emits is evaluated on its own, even when the next one follows within
  // the same turn of the event loop.
  void everyStateIsEvaluatedOnItsOwn() {
    AuthDependencies deps;
    TestAuthBloc auth(deps);
    PosModeService posMode;
    TestPosSessionBloc session;
    QObject owner;
    AppRouter& router = AppRouter::createRouter(auth, posMode, session, *m_providers, *m_host, &owner);
    for (const char* path : {"/", "/login", "/orders", "/pos-staff-login", "/bill-history"}) {
      router.setScreen(QString::fromLatin1(path), probe());
    }
    const UserModel staff{9, "Gita", "Shah", "gita@example.com", {}, {}};
    auth.emit(AuthenticationAuthenticated{});
    posMode.togglePosMode(true);
    session.emit(PosSessionActive{staff});
    settle();
    router.go(QStringLiteral("/bill-history"));
    QCOMPARE(router.location(), QStringLiteral("/bill-history"));

    // The session ends and a staff member is active again: the first state alone sends the
    // terminal to the staff log-in, where the second leaves it.
    session.emit(PosSessionNoSession{});
    session.emit(PosSessionActive{UserModel{10, "Hari", "Rai", "hari@example.com", {}, {}}});
    settle();
    QCOMPARE(router.location(), QStringLiteral("/pos-staff-login"));
    QVERIFY(visibleProbe(router));

    // Outside POS mode, signed out and in again at once: "/login", and from there "/orders".
    posMode.togglePosMode(false);
    settle();
    QCOMPARE(router.location(), QStringLiteral("/orders"));
    router.go(QStringLiteral("/bill-history"));
    auth.emit(AuthenticationUnauthenticated{});
    auth.emit(AuthenticationAuthenticated{});
    settle();
    QCOMPARE(router.location(), QStringLiteral("/orders"));
  }

  // The exit guard is asked before its page leaves by go or pop (and may take its time), but not
  // when a page is pushed over it; a refusal keeps the page.
  void exitGuardDecidesWhetherThePageLeaves() {
    AppRouter& router = *m_router;
    Gate gate;
    int asked = 0;
    router.setExitGuard(QStringLiteral("/add-order"), [&asked, &gate](AppContext&) {
      ++asked;
      return answerFrom(&gate);
    });
    router.go(QStringLiteral("/orders"));
    router.push(QStringLiteral("/add-order"), BranchRecord{2});
    router.push(QStringLiteral("/profile"));
    router.pop();
    QCOMPARE(asked, 0);
    QCOMPARE(router.location(), QStringLiteral("/add-order"));

    router.go(QStringLiteral("/categories"));
    QCOMPARE(asked, 1);
    QCOMPARE(router.location(), QStringLiteral("/add-order"));  // waits for the answer
    Q_EMIT gate.answered(false);
    settle();
    QCOMPARE(router.stackLocations(), (QStringList{"/orders", "/add-order"}));

    router.pop();
    QCOMPARE(asked, 2);
    Q_EMIT gate.answered(true);
    settle();
    QCOMPARE(router.stackLocations(), QStringList{"/orders"});

    // A navigation made while the guard waits makes the waiting one stale.
    router.push(QStringLiteral("/add-order"), BranchRecord{2});
    router.go(QStringLiteral("/categories"));
    router.push(QStringLiteral("/profile"));
    Q_EMIT gate.answered(true);
    settle();
    QCOMPARE(router.stackLocations(), (QStringList{"/orders", "/add-order", "/profile"}));
  }

  // A route's own state holders are found before the application's, and go with the page.
  void routeScopedProvidersLiveWithThePage() {
    AppRouter& router = *m_router;
    bool alive = false;
    m_providers->add<QString>([](Providers&) { return std::make_unique<QString>(QStringLiteral("app")); });
    router.setRouteProviders(QStringLiteral("/devices"), [&alive](Providers& scope) {
      scope.add<RouteScoped>([&alive](Providers&) { return std::make_unique<RouteScoped>(alive); });
    });
    router.go(QStringLiteral("/orders"));
    router.push(QStringLiteral("/devices"), 3);
    ProbeScreen* screen = visibleProbe(router);
    QVERIFY(screen);
    screen->context.providers.read<RouteScoped>();
    QCOMPARE(screen->context.providers.read<QString>(), QStringLiteral("app"));
    QVERIFY(alive);
    QVERIFY(!m_providers->contains<RouteScoped>());

    router.pop();
    settle();
    QVERIFY(!alive);
  }

  // A pushed page hands its pop result to whoever waits for it; a page replaced by go hands
  // nothing.
  // Escape on a pushed page goes back as its Back button does (a field that does not use Escape
  // passes it on); on the bottom page it does nothing.
  void escapeGoesBackFromPushedPages() {
    AppRouter& router = *m_router;
    auto* layout = new QVBoxLayout(m_host.get());
    layout->addWidget(router.view());
    m_host->resize(1280, 720);
    m_host->show();
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    const auto focusedField = [&router] {
      auto* field = new QLineEdit(visibleProbe(router));
      field->show();
      field->setFocus(Qt::TabFocusReason);
      return field;
    };
    router.go(QStringLiteral("/orders"));
    router.push(QStringLiteral("/order-details"));  // inside the shell
    router.push(QStringLiteral("/profile"));        // a window of its own
    QTest::keyClick(focusedField(), Qt::Key_Escape);
    QCOMPARE(router.stackLocations(), (QStringList{"/orders", "/order-details"}));
    QTest::keyClick(focusedField(), Qt::Key_Escape);
    QCOMPARE(router.stackLocations(), QStringList{"/orders"});
    QTest::keyClick(focusedField(), Qt::Key_Escape);
    QCOMPARE(router.stackLocations(), QStringList{"/orders"});
  }

  // The keyboard goes with the user: to the first control of a page pushed from the page it was on,
  // and of the page a redirect or go() leads to from a page that goes; a control that stays keeps it.
  void keyboardFollowsToTheNewPage() {
    AppRouter& router = *m_router;
    m_router->setScreen(QStringLiteral("/order-details"), [](AppContext&, const RouteState&) {
      auto screen = std::make_unique<QWidget>();
      auto* column = new QVBoxLayout(screen.get());
      column->addWidget(new QPushButton(QStringLiteral("Back"), screen.get()));
      column->addWidget(new QLineEdit(screen.get()));
      return screen;
    });
    auto* layout = new QVBoxLayout(m_host.get());
    auto* outside = new QPushButton(QStringLiteral("Outside"), m_host.get());
    layout->addWidget(outside);
    layout->addWidget(router.view());
    m_host->resize(1280, 720);
    m_host->show();
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    router.go(QStringLiteral("/orders"));
    auto* field = new QLineEdit(visibleProbe(router));
    field->show();
    field->setFocus(Qt::TabFocusReason);
    router.push(QStringLiteral("/order-details"));
    auto* back = qobject_cast<QPushButton*>(QApplication::focusWidget());
    QVERIFY2(back && back->text() == QStringLiteral("Back"),
             QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    // Replaced from the page that had it: the new page's first control.
    router.go(QStringLiteral("/order-details"));
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != back);
    QCOMPARE(qobject_cast<QPushButton*>(QApplication::focusWidget())->text(), QStringLiteral("Back"));
    // A control outside the pages keeps the keyboard.
    outside->setFocus(Qt::TabFocusReason);
    router.push(QStringLiteral("/order-details"));
    QCOMPARE(QApplication::focusWidget(), outside);
  }

  // Back from a pushed page, the keyboard is on the control that opened it; when its list was drawn
  // again meanwhile, on the control built in its place (the same focus key), not on the first one.
  void keyboardComesBackToTheOpenerDrawnAgain() {
    AppRouter& router = *m_router;
    auto* layout = new QVBoxLayout(m_host.get());
    layout->addWidget(router.view());
    m_host->resize(1280, 720);
    m_host->show();
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    router.go(QStringLiteral("/orders"));
    ProbeScreen* list = visibleProbe(router);
    const auto row = [list](const QString& key) {
      auto* button = new QPushButton(key, list);
      button->setProperty(order_ui::kFocusKey, key);
      button->show();
      return button;
    };
    row(QStringLiteral("row:1"));
    QPointer<QPushButton> opener = row(QStringLiteral("row:2"));
    opener->setFocus(Qt::TabFocusReason);
    router.push(QStringLiteral("/order-details"));
    QVERIFY(QApplication::focusWidget() != opener);
    router.pop();
    QCOMPARE(QApplication::focusWidget(), opener.data());

    router.push(QStringLiteral("/order-details"));
    delete opener;
    QPushButton* again = row(QStringLiteral("row:2"));
    router.pop();
    QVERIFY2(QApplication::focusWidget() == again,
             QApplication::focusWidget()
                 ? qPrintable(QApplication::focusWidget()->objectName() + QLatin1Char(' ') +
                              QApplication::focusWidget()->property(order_ui::kFocusKey).toString())
                 : "nothing");
  }

  // A page that goes takes the sheets and dialogs opened from it (and the sheets opened from those)
  // with it, whether it is popped or replaced; a page that stays keeps its own.
  void sheetsGoWithTheirPage() {
    AppRouter& router = *m_router;
    auto* layout = new QVBoxLayout(m_host.get());
    layout->addWidget(router.view());
    m_host->resize(1280, 720);
    m_host->show();
    router.go(QStringLiteral("/orders"));
    router.push(QStringLiteral("/order-details"));
    QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(visibleProbe(router), new QLabel(QStringLiteral("b")));
    auto* inner = new QLabel(QStringLiteral("c"));
    QPointer<ModalSheet> stacked = ResponsiveModalUtil::open(sheet->content(), inner);
    QVERIFY(sheet->isVisible() && stacked->isVisible());
    router.pop();
    settle();
    QVERIFY(!sheet || !sheet->isVisible());
    QVERIFY(!stacked || !stacked->isVisible());

    // Replaced by a drawer entry (go) with a dialog open: the dialog goes too.
    router.push(QStringLiteral("/order-details"));
    sheet = ResponsiveModalUtil::open(visibleProbe(router), new QLabel(QStringLiteral("Confirm Return")));
    router.go(QStringLiteral("/categories"));
    settle();
    QVERIFY(!sheet || !sheet->isVisible());

    // A page pushed over one with a sheet leaves the sheet where it is.
    sheet = ResponsiveModalUtil::open(visibleProbe(router), new QLabel(QStringLiteral("d")));
    router.push(QStringLiteral("/profile"));
    settle();
    QVERIFY(sheet && !sheet->isHidden());
  }

  void pushForResult() {
    AppRouter& router = *m_router;
    router.go(QStringLiteral("/orders"));
    const auto pushed = test::start(router.pushForResult(QStringLiteral("/profile")));
    QCOMPARE(router.location(), QStringLiteral("/profile"));
    router.pop(42);
    QVERIFY(test::waitUntil([&] { return pushed->done; }));
    QCOMPARE(std::any_cast<int>(*pushed->value), 42);

    const auto replaced = test::start(router.pushForResult(QStringLiteral("/profile")));
    router.go(QStringLiteral("/categories"));
    QVERIFY(test::waitUntil([&] { return replaced->done; }));
    QVERIFY(!replaced->value->has_value());
  }

  // A page still open when the router is torn down (the application closing) never resumes its
  // waiter: that screen is gone too. The waiting frame is kept, not leaked (the sanitizer build
  // checks that at exit). A page popped just before still hands its result back.
  void teardownLeavesWaitersParked() {
    AppRouter& router = *m_router;
    router.go(QStringLiteral("/orders"));
    const auto open = test::start(router.pushForResult(QStringLiteral("/profile")));
    const auto popped = test::start(router.pushForResult(QStringLiteral("/devices")));
    router.pop(7);
    m_router.reset();
    m_host.reset();
    settle();
    QVERIFY(!open->done);
    QVERIFY(popped->done);
    QCOMPARE(std::any_cast<int>(*popped->value), 7);
  }

 private:
  std::unique_ptr<Providers> m_providers;
  std::unique_ptr<QWidget> m_host;
  std::unique_ptr<AppRouter> m_router;
};

VELTO_TEST_CLASS(RouterTest);
#include "router_test.moc"
