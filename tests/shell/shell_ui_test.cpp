#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/services/storage_preferences.h"
#include "core/themes/app_theme.h"
#include "repositories/member_repo/member_repo.h"
#include "screens/landing/landing_screen.h"
#include "screens/welcome/welcome_screen.h"
#include "shell/app_drawer.h"
#include "shell/app_screens.h"
#include "shell/app_startup.h"
#include "shell/main_app.h"
#include "shell/responsive_layout.h"
#include "shell_fixture.h"
#include "support/fake_clock.h"
#include "support/picture.h"
#include "support/test_registry.h"
#include "widgets/app_bar_actions.h"
#include "widgets/fatal_error_view.h"
#include "widgets/primary_button.h"
#include "widgets/router/app_router.h"
#include "widgets/shell_sources.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

QString outputDir() {
  QString root = qEnvironmentVariable("VELTO_TEST_OUTPUT");
  if (root.isEmpty()) {
    root = QDir::temp().filePath(QStringLiteral("velto-test-output"));
  }
  QDir dir(root);
  dir.mkpath(QStringLiteral("shell"));
  return dir.filePath(QStringLiteral("shell"));
}

// Saves a picture of the shown widget; it must be of the widget's size and show something (more
// than one colour). The calling test asserts what it shows on the widgets.
void savePicture(QWidget& widget, const QString& name) {
  // Layouts settle on the event loop, as they do before a real frame is drawn.
  QApplication::processEvents();
  QVERIFY2(widget.isVisible(), qPrintable(name));
  const QPixmap picture = widget.grab();
  QVERIFY(!picture.isNull());
  QCOMPARE(picture.deviceIndependentSize().toSize(), widget.size());
  QVERIFY2(test::distinctColours(picture.toImage()) > 1, qPrintable(name + QStringLiteral(" is blank")));
  QVERIFY(picture.save(QDir(outputDir()).filePath(name)));
}

class FakeBillingWatch : public BillingProfileWatch {
 public:
  Status status() const override { return current; }
  void fetchProfile(qint64 branchId) override { fetched << branchId; }
  void set(Status status) {
    current = status;
    Q_EMIT statusChanged();
  }
  Status current = Status::Initial;
  QList<qint64> fetched;
};

class FakeCount : public NotificationCountWatch {
 public:
  int unreadCount() const override { return count; }
  int count = 12;
};

BranchLoaded loadedBranches(bool mart) {
  BranchTypeModel restaurant;
  restaurant.id = 1;
  restaurant.name = QStringLiteral("Restaurant");
  restaurant.shortName = QStringLiteral("RESTAURANT");
  BranchTypeModel shop;
  shop.id = 2;
  shop.name = QStringLiteral("Mart");
  shop.shortName = QStringLiteral("MART");
  BranchModel branch;
  branch.id = 5;
  branch.name = QStringLiteral("Himalayan Java, Thamel");
  branch.branchTypeId = mart ? 2 : 1;
  branch.description = QStringLiteral("Coffee house and bakery in the heart of Thamel");
  BranchLoaded loaded;
  loaded.branches = {branch};
  loaded.selectedBranch = branch;
  loaded.branchTypes = {restaurant, shop};
  return loaded;
}

// The drawer and screens over hand-set state holders, inside a router without redirect.
struct ShellScene {
  AuthDependencies deps;
  TestBranchBloc branches{deps.branchRepo};
  MemberRepo memberRepo{deps.graphql};
  RbacBloc rbac{memberRepo, RbacService()};
  PosModeService posMode;
  FakeBillingWatch billing;
  FakeCount count;
  Providers providers;
  QWidget window;
  std::unique_ptr<AppRouter> router;

  ShellScene() {
    providers.addValue<BranchBloc>(branches);
    providers.addValue<RbacBloc>(rbac);
    providers.addValue<PosModeService>(posMode);
    providers.addValue<BillingProfileWatch>(billing);
    providers.addValue<NotificationCountWatch>(count);
    providers.addValue<ProfileBloc>(deps.profileBloc);
    window.resize(1280, 720);
    router = std::make_unique<AppRouter>(providers, window);
    registerAppScreens(*router);
    // A plain page standing for the order dashboard, which this test does not build.
    router->setScreen(QStringLiteral("/orders"), [this](AppContext& context, const RouteState&) {
      auto page = std::make_unique<QWidget>();
      page->setAutoFillBackground(true);
      QPalette palette = page->palette();
      palette.setColor(QPalette::Window, QColor(0xF7, 0xF7, 0xFA));
      page->setPalette(palette);
      auto* column = new QVBoxLayout(page.get());
      auto* bar = new QHBoxLayout();
      auto* title = new QLabel(QStringLiteral("Orders"));
      title->setFont(AppTheme::font(22, QFont::Bold));
      bar->addWidget(title);
      bar->addStretch(1);
      bar->addWidget(new AppBarActions(context));
      column->addLayout(bar);
      column->addStretch(1);
      return page;
    });
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router->view());
  }

  AppDrawer* drawer() const { return window.findChild<AppDrawer*>(); }
};

}  // namespace

class ShellUiTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }

  // A fresh installation drops a session left behind; a second start keeps it. The record hands
  // out the same services for the whole run.
  void mainHelperClearsLeftoverSessionOnce() {
    ShellWorld world(false);
    world.store.entries.insert(StorageService::kAccessToken, QStringLiteral("left-behind"));
    QStringList steps;
    MainHelperOptions options = world.options();
    options.onStep = [&steps](const QString& step) { steps << step; };
    world.services = await(mainHelper(options));
    QVERIFY(!world.store.entries.contains(StorageService::kAccessToken));
    QCOMPARE(steps, (QStringList{"clearIfFirstLaunch", "GraphQLService", "ConnectivityService", "SocketService",
                                 "SyncService", "AppDatabase", "PosModeService", "SyncService.initialize"}));
    QCOMPARE(&world.record().posModeService, &PosModeService::instance());
    QCOMPARE(&world.record().storageService, &world.store.storage());

    world.store.entries.insert(StorageService::kAccessToken, QStringLiteral("kept"));
    world.services.reset();
    world.services = await(mainHelper(world.options()));
    QCOMPARE(world.store.entries.value(StorageService::kAccessToken), QStringLiteral("kept"));
  }

  // A secure store that cannot be read ends start-up in the fatal-error view, not in nothing.
  void failedStartShowsFatalView() {
    ShellWorld world(false);
    world.store.channel().failNext(QStringLiteral("readAll"), 5);
    world.store.channel().failNext(QStringLiteral("read"), 5);
    world.store.channel().failNext(QStringLiteral("delete"), 5);
    QWidget host;
    StartedApplication started = await(runApplication(&host, world.options()));
    QVERIFY(!started.services);
    QVERIFY(!started.mainApp);
    QVERIFY(host.findChild<FatalErrorView*>());
    QVERIFY(!host.findChild<MainApp*>());
  }

  // Without a stored session the start ends on the start page; the POS check found no session
  // and switched POS mode off.
  void startWithoutSessionShowsStartPage() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    ShellWorld world;
    QWidget host;
    host.resize(1280, 720);
    auto* app = new MainApp(world.record(), world.store.messenger(), MainApp::appProviderLists, &host);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(app);
    host.show();
    auto* landing = app->findChild<LandingScreen*>();
    QVERIFY(landing);
    QCOMPARE(landing->view(), LandingScreen::View::Splash);
    clock.advance(AuthBloc::kStartupWait);
    QVERIFY(waitUntil([&] { return landing->view() == LandingScreen::View::StartPage; }));
    QVERIFY(std::holds_alternative<PosSessionNoSession>(app->providers().read<PosSessionBloc>().state()));
    QVERIFY(!PosModeService::instance().isPosMode());
    QCOMPARE(app->router().location(), QStringLiteral("/"));
    savePicture(host, QStringLiteral("start_page.png"));
  }

  // An expired session signs the terminal out in POS mode too (the POS session holder has no staff
  // log-out; an event it has no handler for would fail this test).
  void sessionExpiryInPosModeSignsOut() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    ShellWorld world;
    QWidget host;
    host.resize(1280, 720);
    auto* app = new MainApp(world.record(), world.store.messenger(), MainApp::appProviderLists, &host);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(app);
    host.show();
    AuthBloc& auth = app->providers().read<AuthBloc>();
    clock.advance(AuthBloc::kStartupWait);
    QVERIFY(waitUntil([&] { return std::holds_alternative<AuthenticationUnauthenticated>(auth.state()); }));
    AuthModel session;
    session.accessToken = QStringLiteral("token");
    auth.add(UserLoggedIn{session});
    QVERIFY(std::holds_alternative<AuthenticationAuthenticated>(auth.state()));
    PosModeService::instance().togglePosMode(true);

    await(app->onSessionExpired());
    QVERIFY(waitUntil([&] { return std::holds_alternative<AuthenticationUnauthenticated>(auth.state()); }));
    PosModeService::instance().togglePosMode(false);
    // The branch fetch the sign-in started waits 300 ms on the clock: let it end before the world
    // goes away.
    clock.advance(std::chrono::seconds(1));
    QTest::qWait(50);
  }

  void welcomePicture() {
    ShellScene scene;
    scene.router->go(QStringLiteral("/welcome"));
    scene.window.show();
    QApplication::processEvents();
    auto* welcome = scene.window.findChild<WelcomeScreen*>();
    QVERIFY(welcome);
    QVERIFY(!welcome->appBarActions()->bell());
    QVERIFY(welcome->setUpButton()->isInteractive());
    savePicture(scene.window, QStringLiteral("welcome_page.png"));
  }

  // Which destinations the drawer shows, by branch kind and POS mode.
  void drawerDestinations_data() {
    QTest::addColumn<bool>("mart");
    QTest::addColumn<bool>("posMode");
    QTest::newRow("restaurant") << false << false;
    QTest::newRow("mart") << true << false;
    QTest::newRow("pos mode") << false << true;
  }
  void drawerDestinations() {
    QFETCH(bool, mart);
    QFETCH(bool, posMode);
    ShellScene scene;
    scene.branches.emit(loadedBranches(mart));
    scene.posMode.togglePosMode(posMode);
    scene.router->go(QStringLiteral("/orders"));
    scene.window.show();
    QApplication::processEvents();
    AppDrawer* drawer = scene.drawer();
    QVERIFY(drawer);
    drawer->rebuild();
    const QStringList labels = drawer->destinationLabels();
    QCOMPARE(labels.contains("Properties"), !mart);
    QCOMPARE(labels.contains("Branch Settings"), !posMode);
    QCOMPARE(drawer->hasBranchSelector(), !posMode);
    QCOMPARE(drawer->selectedLabel(), QStringLiteral("Orders"));
    QCOMPARE(labels.indexOf("Menu") + 1, labels.indexOf(mart ? "Finance & Reports" : "Properties"));
    QVERIFY(drawer->branchCard());
    const auto* badge = drawer->branchCard()->findChild<QWidget*>(QStringLiteral("drawer_branch_type"));
    QVERIFY(badge);
    if (!mart && !posMode) {
      savePicture(scene.window, QStringLiteral("shell_with_drawer.png"));
    }
  }

  // The bell counts up to 9 and shows "9+" beyond.
  void bellCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("nine") << 9 << "9";
    QTest::newRow("twelve") << 12 << "9+";
  }
  void bellCount() {
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(NotificationBell::countText(count), text);
  }
};

VELTO_TEST_CLASS(ShellUiTest);
#include "shell_ui_test.moc"
