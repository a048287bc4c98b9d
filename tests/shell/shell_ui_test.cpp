#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/services/remote_config_service.h"
#include "core/services/storage_preferences.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "repositories/member_repo/member_repo.h"
#include "screens/branch/welcome_screen.h"
#include "screens/landing/landing_screen.h"
#include "shell/app_drawer.h"
#include "shell/app_screens.h"
#include "shell/app_startup.h"
#include "shell/main_app.h"
#include "shell/responsive_layout.h"
#include "shell/router/app_router.h"
#include "shell/router/not_found_page.h"
#include "support/fake_clock.h"
#include "support/picture.h"
#include "support/shell_fixture.h"
#include "support/shell_scene.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_bottom_sheet.h"
#include "widgets/brand.h"
#include "widgets/fatal_error_view.h"
#include "widgets/primary_button.h"
#include "widgets/shell_sources.h"
#include "widgets/splash_screen.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTest>

#include <numeric>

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
  if (test::picturesWanted()) {
    QVERIFY(picture.save(QDir(outputDir()).filePath(name)));
  }
}

}  // namespace

// Writes "painted" into `seen` each time `widget` is painted on screen.
class SplashPaintLog : public QObject {
 public:
  SplashPaintLog(QWidget* widget, QStringList& seen) : m_widget(widget), m_seen(seen) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_widget && event->type() == QEvent::Paint && m_widget->isVisible()) {
      m_seen.append(QStringLiteral("painted"));
    }
    return false;
  }

 private:
  QWidget* m_widget;
  QStringList& m_seen;
};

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

  // The splash is drawn before the application-wide style sheet is set (parsing it is no part of
  // the first frame); whatever follows the splash, here the fatal-error view, has it.
  void theSharedLooksFollowTheSplash() {
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(AppTheme::styleSheet()); });
    qApp->setStyleSheet(QString());
    ShellWorld world(false);
    world.store.channel().failNext(QStringLiteral("readAll"), 5);
    world.store.channel().failNext(QStringLiteral("read"), 5);
    world.store.channel().failNext(QStringLiteral("delete"), 5);
    QWidget host;
    QCoro::Task<StartedApplication> starting = runApplication(&host, world.options());
    QVERIFY(host.findChild<SplashScreen*>());
    QCOMPARE(qApp->styleSheet(), QString());
    (void)await(std::move(starting));
    QVERIFY(host.findChild<FatalErrorView*>());
    QCOMPARE(qApp->styleSheet(), AppTheme::styleSheet());
  }

  // A window closed while start-up is under way gets nothing more: the faces and the shared looks
  // are not loaded for it, and no first screen is built.
  void aClosedWindowGetsNoScreenTheme() {
    const auto restore = qScopeGuard([] { qApp->setStyleSheet(AppTheme::styleSheet()); });
    qApp->setStyleSheet(QString());
    ShellWorld world(false);
    auto host = std::make_unique<QWidget>();
    MainHelperOptions options = world.options();
    options.onStep = [&host](const QString& step) {
      if (step == QLatin1String("GraphQLService")) {
        host.reset();
      }
    };
    StartedApplication started = await(runApplication(host.get(), std::move(options), std::chrono::milliseconds(0)));
    QVERIFY(!host);
    QVERIFY(started.services);  // start-up itself went to its end
    QVERIFY(!started.mainApp);
    QCOMPARE(qApp->styleSheet(), QString());
  }

  // The splash is on screen before the start-up's work begins (loading plugins and waiting on their
  // channels would hold its first frame back); a host that is never shown waits no longer than it
  // is told to.
  void startUpBeginsOnceTheSplashIsOnScreen() {
    ShellWorld world(false);
    // The store fails at once: start-up ends early, in the fatal-error view.
    world.store.channel().failNext(QStringLiteral("readAll"), 10);
    world.store.channel().failNext(QStringLiteral("read"), 10);
    world.store.channel().failNext(QStringLiteral("delete"), 10);
    QStringList seen;
    QWidget host;
    host.resize(640, 480);
    MainHelperOptions options = world.options();
    options.onStep = [&seen](const QString& step) { seen.append(step); };
    QCoro::Task<StartedApplication> starting = runApplication(&host, options, std::chrono::hours(1));
    auto* splash = host.findChild<SplashScreen*>();
    QVERIFY(splash);
    SplashPaintLog log(splash, seen);
    QTest::qWait(50);
    QVERIFY(seen.isEmpty());
    host.show();
    QVERIFY(QTest::qWaitFor([&] { return seen.size() > 1; }, 10000));
    QCOMPARE(seen.first(), QStringLiteral("painted"));
    (void)await(std::move(starting));
    QVERIFY(host.findChild<FatalErrorView*>());

    QWidget hidden;
    seen.clear();
    (void)await(runApplication(&hidden, options, std::chrono::milliseconds(1)));
    QVERIFY(!seen.isEmpty());
    QVERIFY(hidden.findChild<FatalErrorView*>());
  }

  // The splash, the first frame, lays out no text: its words are pictures, read by their names.
  // The maker's line must stay the words it stands for: drawn beside the same words in the face it
  // was outlined from, the ink differs only by the way edges are smoothed; other words differ.
  void splashWordsArePictures_data() {
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("same");
    QTest::newRow("its words") << Brand::kMakerLine << true;
    QTest::newRow("other words") << QStringLiteral("A product of Palvenar") << false;
    QTest::newRow("no words") << QString() << false;
  }
  void splashWordsArePictures() {
    QFETCH(QString, words);
    QFETCH(bool, same);
    SplashScreen splash;
    splash.resize(1280, 720);
    splash.show();
    QApplication::processEvents();
    QVERIFY(splash.findChildren<QLabel*>().isEmpty());
    auto* line = splash.findChild<BrandImage*>(QStringLiteral("maker_line"));
    QVERIFY(line && line->isValid());
    QCOMPARE(line->accessibleName(), Brand::kMakerLine);
    QCOMPARE(splash.findChild<BrandImage*>(QStringLiteral("brand_logo"))->accessibleName(), Brand::kName);
    QCOMPARE(line->size(), Brand::kMakerLineSize);

    const QSize size = Brand::kMakerLineSize;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      QSvgRenderer(Brand::kMakerLinePicture).render(&painter, QRectF(QPointF(0, 0), size));
    }
    QImage text(size, QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    {
      QFont font(AppTheme::fontFamily());
      font.setPixelSize(13);
      font.setHintingPreference(QFont::PreferNoHinting);
      font.setStyleStrategy(QFont::NoFontMerging);
      QPainter painter(&text);
      painter.setFont(font);
      painter.setPen(Qt::white);
      painter.drawText(QPointF(size.width() / 2.0 - QFontMetricsF(font).horizontalAdvance(words) / 2, 14), words);
    }
    // Edges are smoothed differently by the two ways of drawing, so the pictures are compared by
    // the ink of each stretch of 6 columns (about a letter): the words agree when no stretch differs
    // by more than a quarter of its ink.
    QList<double> pictureInk(size.width());
    QList<double> textInk(size.width());
    for (int x = 0; x < size.width(); ++x) {
      for (int y = 0; y < size.height(); ++y) {
        pictureInk[x] += qAlpha(picture.pixel(x, y));
        textInk[x] += qAlpha(text.pixel(x, y));
      }
    }
    const double lineInk = std::accumulate(pictureInk.cbegin(), pictureInk.cend(), 0.0);
    QVERIFY(lineInk > 0);
    double worst = 0;
    for (int x = 0; x + 6 <= size.width(); ++x) {
      double ink = 0;
      double other = 0;
      for (int i = x; i < x + 6; ++i) {
        ink += pictureInk[i];
        other += textInk[i];
      }
      // A stretch with little ink (a gap between words) counts against the line's mean stretch.
      worst = std::max(worst, std::abs(ink - other) / std::max(ink, lineInk * 6 / size.width()));
    }
    QVERIFY2(same == (worst < 0.25), qPrintable(QStringLiteral("most differing stretch: %1").arg(worst)));
    if (same) {
      savePicture(splash, QStringLiteral("splash.png"));
    }
  }

  // The logo stands where it stands on the start page, which shows the tagline in the line the
  // splash leaves empty; the tagline's text fits that line.
  void splashLogoStaysForTheStartPage() {
    QWidget splashHost;
    QWidget pageHost;
    for (QWidget* host : {&splashHost, &pageHost}) {
      auto* layout = new QVBoxLayout(host);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(buildBrandHeader(host == &pageHost, host));
      host->resize(1280, 504);
      host->show();
    }
    QApplication::processEvents();
    const auto* splashLogo = splashHost.findChild<BrandImage*>(QStringLiteral("brand_logo"));
    const auto* pageLogo = pageHost.findChild<BrandImage*>(QStringLiteral("brand_logo"));
    QVERIFY(splashLogo && pageLogo);
    QCOMPARE(splashLogo->geometry(), pageLogo->geometry());
    QVERIFY(!splashHost.findChild<QLabel*>());
    const auto* tagline = pageHost.findChild<QLabel*>(QStringLiteral("brand_tagline"));
    QVERIFY(tagline);
    QCOMPARE(tagline->text(), Brand::kTagline);
    QVERIFY2(tagline->fontMetrics().height() <= tagline->height(), qPrintable(QString::number(tagline->height())));
    QVERIFY(tagline->fontMetrics().horizontalAdvance(Brand::kTagline) <= tagline->width());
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
    QApplication::processEvents();
    // "Create Account" fills the width of the lower part, within its 24 px margins.
    QCOMPARE(landing->createAccountButton()->width(), landing->width() - 48);
    savePicture(host, QStringLiteral("start_page.png"));
  }

  // In POS mode an expired session signs out only the staff member: the terminal stays in POS mode,
  // waiting for the next staff log-in.
  void sessionExpiryInPosModeSignsOutTheStaffMember() {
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
    PosSessionBloc& posSession = app->providers().read<PosSessionBloc>();
    QVERIFY(waitUntil([&] { return std::holds_alternative<StaffLoginRequired>(posSession.state()); },
                      std::chrono::seconds(10)));
    QVERIFY(PosModeService::instance().isPosMode());
    QVERIFY(std::holds_alternative<AuthenticationAuthenticated>(auth.state()));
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
    QApplication::processEvents();
    // "Set up your business" fills the width of the page's body, within its 32 px margins.
    QCOMPARE(welcome->setUpButton()->width(), welcome->width() - 64);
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
    scene.branchBloc.emit(loadedBranches(mart));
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

  // Without the stand-in pages the drawer offers only destinations with a screen (none leads to
  // "Page Not Found"); on each location one entry is highlighted: the one that leads there, or
  // "Branch Settings" on the pages its tiles lead to (also where such a page has an entry too).
  void drawerOffersBuiltDestinationsWithOneHighlight_data() {
    QTest::addColumn<bool>("standInPages");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("printers") << false << QStringLiteral("/printers") << QStringList{"Branch Settings"};
    QTest::newRow("orders") << false << QStringLiteral("/orders") << QStringList{"Orders"};
    QTest::newRow("branch settings") << false << QStringLiteral("/branch-settings") << QStringList{"Branch Settings"};
    QTest::newRow("printers beside branch settings")
        << true << QStringLiteral("/printers") << QStringList{"Branch Settings"};
  }
  void drawerOffersBuiltDestinationsWithOneHighlight() {
    QFETCH(bool, standInPages);
    QFETCH(QString, location);
    QFETCH(QStringList, selected);
    const RemoteSettingsScope settings(QStringLiteral(
        R"({"enableBillingFeature": true, "enablePrinting": true, "enableProductFeature": true,
            "showApplyBilling": false, "inventory": {"isEnabled": true}})"));
    ShellScene scene(standInPages);
    scene.branchBloc.emit(loadedBranches(false));
    scene.router->go(location);
    scene.window.show();
    QApplication::processEvents();
    AppDrawer* drawer = scene.drawer();
    QVERIFY2(drawer, qPrintable(scene.router->location()));
    drawer->rebuild();
    QCOMPARE(drawer->selectedLabels(), selected);
    const QStringList labels = drawer->destinationLabels();
    QVERIFY2(labels.contains(QStringLiteral("Manage Printers")), qPrintable(labels.join(u',')));
    for (const char* path : kUnbuiltDrawerPaths) {
      QVERIFY2(scene.router->hasScreen(QString::fromLatin1(path)), path);
    }
    // "Branch Settings" is marked on its own page and on the pages its tiles lead to.
    for (const QString& page :
         {QStringLiteral("/branch-settings"), QStringLiteral("/devices"), QStringLiteral("/device-gate"),
          QStringLiteral("/printers"), QStringLiteral("/setup-branch-billing-profile")}) {
      QVERIFY2(AppDrawer::selectsBranchSettings(page), qPrintable(page));
    }
    QVERIFY(!AppDrawer::selectsBranchSettings(QStringLiteral("/orders")));
    // Every destination of the drawer is built: offered whatever else is.
    for (const QString& built :
         {QStringLiteral("Reports"), QStringLiteral("Activity Log"), QStringLiteral("Finance"),
          QStringLiteral("Bill History"), QStringLiteral("Materialized View"), QStringLiteral("Members"),
          QStringLiteral("Domains"), QStringLiteral("Branch Settings")}) {
      QVERIFY2(labels.contains(built), qPrintable(labels.join(u',')));
    }
    // The inventory has its screens: its entry is offered whenever the remote switch is on.
    QVERIFY2(labels.contains(QStringLiteral("Stock")), qPrintable(labels.join(u',')));
  }

  // A page opened from the branch card of a full-window page's own drawer hands the keyboard back
  // to that card when it closes (Escape or Back), as a page opened from anywhere else does.
  void branchCardOnAFullWindowPageGetsTheKeyboardBack_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("escape") << true;
    QTest::newRow("back") << false;
  }
  void branchCardOnAFullWindowPageGetsTheKeyboardBack() {
    QFETCH(bool, escape);
    const RemoteSettingsScope settings(QStringLiteral(R"({"enableBillingFeature": true, "showApplyBilling": false})"));
    ShellScene scene;
    BranchBillingProfileRepo profiles(scene.deps.graphql);
    scene.providers.addValue<BranchBillingProfileRepo>(profiles);
    scene.branchBloc.emit(loadedBranches(false));
    scene.router->go(QStringLiteral("/orders"));
    scene.window.show();
    scene.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    scene.router->go(QStringLiteral("/setup-branch-billing-profile"), 5);
    QVERIFY(waitUntil([&] { return scene.drawer() && scene.drawer()->isVisible() && scene.drawer()->branchCard(); }));
    QWidget* card = scene.drawer()->branchCard();
    card->setFocus(Qt::TabFocusReason);
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == card; }));
    QTest::keyClick(card, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/branch-details"); }));
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget() != card; }));
    // The covered page's drawer is drawn again meanwhile (a branch refresh): its card is a new one.
    const BranchLoaded loaded = loadedBranches(false);
    scene.branchBloc.emit(loaded.copyWithRefreshing(true));
    scene.branchBloc.emit(loaded);
    QApplication::processEvents();
    if (escape) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
      scene.router->pop();
    }
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/setup-branch-billing-profile"); }));
    QTest::qWait(50);
    AppDrawer* drawer = scene.drawer();
    QVERIFY(drawer && drawer->branchCard());
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused == drawer->branchCard(),
             qPrintable(focused ? focused->objectName() + u' ' + focused->accessibleName() : QStringLiteral("none")));
  }

  // The apply-for-billing button fetches the profile once per appearance: navigation, branch states
  // and another branch rebuild the drawer without fetching again. A section opens from the
  // location it starts at and afterwards only by the user's hand.
  void drawerFetchesOnceAndKeepsSections() {
    const RemoteSettingsScope settings(QStringLiteral(R"({"enableBillingFeature": true, "showApplyBilling": true})"));
    ShellScene scene;
    scene.branchBloc.emit(loadedBranches(false));
    scene.router->go(QStringLiteral("/reports"));
    scene.window.show();
    QApplication::processEvents();
    AppDrawer* drawer = scene.drawer();
    QVERIFY(drawer);
    QCOMPARE(drawer->selectedLabel(), QStringLiteral("Reports"));
    QVERIFY(drawer->isSectionExpanded(AppDrawer::kFinanceSection));
    QVERIFY(!drawer->isSectionExpanded(AppDrawer::kManagementSection));
    QVERIFY(waitUntil([&] { return !scene.billing.fetched.isEmpty(); }));
    QCOMPARE(scene.billing.fetched, QList<qint64>{5});
    QVERIFY(drawer->applyBillingButton() && drawer->applyBillingButton()->isVisible());

    // Moving on keeps the section open and selects the new entry; nothing is fetched again.
    scene.router->go(QStringLiteral("/orders"));
    QApplication::processEvents();
    QCOMPARE(drawer->selectedLabel(), QStringLiteral("Orders"));
    QVERIFY(drawer->isSectionExpanded(AppDrawer::kFinanceSection));
    BranchLoaded other = loadedBranches(false);
    scene.branchBloc.emit(other.copyWithRefreshing(true));
    other.selectedBranch->id = 6;
    other.branches = {*other.selectedBranch};
    scene.branchBloc.emit(other);
    QTest::qWait(50);
    QCOMPARE(scene.billing.fetched, QList<qint64>{5});
    QVERIFY(drawer->applyBillingButton()->isVisible());
    QCOMPARE(drawer->applyBillingButton()->branchId(), 6);

    // The user's toggles stay while the location does not move into a section.
    drawer->tile(AppDrawer::kFinanceSection)->click();
    drawer->tile(AppDrawer::kManagementSection)->click();
    QVERIFY(!drawer->isSectionExpanded(AppDrawer::kFinanceSection));
    scene.branchBloc.emit(other.copyWithRefreshing(true));
    QApplication::processEvents();
    QVERIFY(!drawer->isSectionExpanded(AppDrawer::kFinanceSection));
    QVERIFY(drawer->isSectionExpanded(AppDrawer::kManagementSection));
    scene.router->go(QStringLiteral("/members"));
    QApplication::processEvents();
    QCOMPARE(drawer->selectedLabel(), QStringLiteral("Members"));
    savePicture(scene.window, QStringLiteral("drawer_sections_kept.png"));

    // The button goes (POS mode) and comes back: a new appearance fetches once more.
    scene.posMode.togglePosMode(true);
    QApplication::processEvents();
    QVERIFY(!drawer->applyBillingButton());
    scene.posMode.togglePosMode(false);
    QVERIFY(waitUntil([&] { return scene.billing.fetched.size() == 2; }));
    QCOMPARE(scene.billing.fetched, (QList<qint64>{5, 6}));
    QTest::qWait(50);
    QCOMPARE(scene.billing.fetched.size(), 2);
  }

  // Arriving at a page of a section from another page opens that section, whatever the user did
  // with it before, so the highlighted entry is on show; while the location stays, the user's
  // toggles hold, and a section the user opened stays open when the location leaves it.
  void sectionOfTheArrivedPageOpens_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("entry");
    QTest::newRow("domains") << QStringLiteral("/domains") << AppDrawer::kManagementSection
                             << QStringLiteral("Domains");
    QTest::newRow("members") << QStringLiteral("/members") << AppDrawer::kManagementSection
                             << QStringLiteral("Members");
    QTest::newRow("schedule") << QStringLiteral("/materialized-view") << AppDrawer::kFinanceSection
                              << QStringLiteral("Materialized View");
    QTest::newRow("finance") << QStringLiteral("/finance") << AppDrawer::kFinanceSection << QStringLiteral("Finance");
  }
  void sectionOfTheArrivedPageOpens() {
    QFETCH(QString, location);
    QFETCH(QString, section);
    QFETCH(QString, entry);
    const RemoteSettingsScope settings(
        QStringLiteral(R"({"enableBillingFeature": true, "enableProductFeature": true, "showApplyBilling": false})"));
    ShellScene scene;
    scene.router->setScreen(location, ShellScene::page(entry));
    scene.branchBloc.emit(loadedBranches(false));
    scene.router->go(QStringLiteral("/orders"));
    scene.window.show();
    QApplication::processEvents();
    AppDrawer* drawer = scene.drawer();
    QVERIFY(drawer);
    const QString otherSection =
        section == AppDrawer::kFinanceSection ? AppDrawer::kManagementSection : AppDrawer::kFinanceSection;
    QVERIFY(!drawer->isSectionExpanded(section));
    drawer->tile(otherSection)->click();  // opened by hand
    QVERIFY(drawer->isSectionExpanded(otherSection));

    scene.router->go(location);
    QApplication::processEvents();
    QCOMPARE(drawer->selectedLabels(), QStringList{entry});
    QVERIFY(drawer->isSectionExpanded(section));
    QVERIFY(drawer->isSectionExpanded(otherSection));
    // Both sections open make the list longer than the drawer: the highlighted entry is scrolled into view.
    QTRY_VERIFY2(drawer->tile(entry)->visibleRegion().boundingRect().height() == drawer->tile(entry)->height(),
                 qPrintable(entry));

    // Closed by hand on its page: a rebuild on the same location keeps it closed.
    drawer->tile(section)->click();
    scene.branchBloc.emit(loadedBranches(false).copyWithRefreshing(true));
    QApplication::processEvents();
    QVERIFY(!drawer->isSectionExpanded(section));

    // Away and back: it opens again.
    scene.router->go(QStringLiteral("/orders"));
    QApplication::processEvents();
    QVERIFY(!drawer->isSectionExpanded(section));
    QVERIFY(drawer->isSectionExpanded(otherSection));
    scene.router->go(location);
    QApplication::processEvents();
    QVERIFY(drawer->isSectionExpanded(section));
  }

  // The branch card shows the logo circle only for a branch that has a logo.
  void branchLogoOnlyWithALogo() {
    ShellScene scene;
    scene.branchBloc.emit(loadedBranches(false));
    scene.router->go(QStringLiteral("/orders"));
    scene.window.show();
    QApplication::processEvents();
    AppDrawer* drawer = scene.drawer();
    QVERIFY(drawer->branchCard());
    QVERIFY(!drawer->branchCard()->findChild<QWidget*>(QStringLiteral("drawer_branch_logo")));
    savePicture(scene.window, QStringLiteral("drawer_card_without_logo.png"));

    BranchLoaded withLogo = loadedBranches(false);
    withLogo.selectedBranch->logo = QStringLiteral("http://127.0.0.1:9/logo.png");
    scene.branchBloc.emit(withLogo);
    QApplication::processEvents();
    drawer->rebuild();
    QVERIFY(drawer->branchCard()->findChild<QWidget*>(QStringLiteral("drawer_branch_logo")));
  }

  // A sheet opened from a screen of the shell covers the content beside the drawer, centred on it,
  // and leaves the drawer uncovered.
  void sheetOpensOverTheShellContent() {
    ShellScene scene;
    scene.branchBloc.emit(loadedBranches(false));
    scene.router->go(QStringLiteral("/orders"));
    scene.window.show();
    QApplication::processEvents();
    QWidget* content = scene.router->shellNavigatorWidget();
    QVERIFY(content);
    auto* body = new QLabel(QStringLiteral("Choose the order type for the new order."));
    body->setContentsMargins(20, 20, 20, 20);
    QPointer<ModalSheet> sheet =
        AppBottomSheet::open(body, content->findChild<AppBarActions*>(), QStringLiteral("New order"));
    QVERIFY(sheet);
    QApplication::processEvents();
    // Beside the navigator's stack, not inside it: a stack reports only its pages to assistive
    // technology, so a sheet inside it would never be announced. It still covers exactly the content.
    QVERIFY(!content->isAncestorOf(sheet));
    QCOMPARE(sheet->parentWidget(), content->parentWidget());
    const QRect covered(sheet->mapTo(&scene.window, QPoint(0, 0)), sheet->size());
    const QRect contentArea(content->mapTo(&scene.window, QPoint(0, 0)), content->size());
    QCOMPARE(covered, contentArea);
    QVERIFY(covered.left() > scene.drawer()->width());
    const QRect panel(sheet->panel()->mapTo(&scene.window, QPoint(0, 0)), sheet->panel()->size());
    QVERIFY(qAbs(panel.center().x() - contentArea.center().x()) <= 1);
    savePicture(scene.window, QStringLiteral("sheet_over_shell_content.png"));
    sheet->pop();
  }

  // The not-found page's Home button keeps one colour after the user moved away through the drawer
  // and back to a page without a screen (the keyboard focus may land on it when the drawer is
  // rebuilt).
  void notFoundHomeKeepsOneColour() {
    ShellScene scene(false);
    scene.branchBloc.emit(loadedBranches(false));
    // Every drawer destination has its screen; two of them stand in for pages without one.
    for (const QString& path : {QStringLiteral("/bill-history"), QStringLiteral("/materialized-view")}) {
      scene.router->setScreen(path, [](AppContext& context, const RouteState&) -> std::unique_ptr<QWidget> {
        return std::make_unique<NotFoundPage>(context.router, QStringLiteral("no screen"));
      });
    }
    scene.router->go(QStringLiteral("/bill-history"));
    scene.window.show();
    QApplication::processEvents();
    const auto homeFill = [&scene] {
      auto* home = scene.window.findChild<QPushButton*>(QStringLiteral("notFoundHome"));
      QImage image = home->grab().toImage();
      // Inside the button, away from its round ends and above the label.
      return image.pixelColor(home->width() / 2, 3).name();
    };
    const auto homeLabelBackground = [&scene] {
      auto* home = scene.window.findChild<QPushButton*>(QStringLiteral("notFoundHome"));
      QImage image = home->grab().toImage();
      // Just left of the label, on its line.
      const int textLeft = (home->width() - home->fontMetrics().horizontalAdvance(home->text())) / 2;
      return image.pixelColor(textLeft - 3, home->height() / 2).name();
    };
    const QString fill = homeFill();
    QCOMPARE(homeLabelBackground(), fill);
    scene.drawer()->tile(QStringLiteral("Orders"))->click();
    QApplication::processEvents();
    scene.router->go(QStringLiteral("/materialized-view"));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(scene.window.findChildren<QPushButton*>(QStringLiteral("notFoundHome")).size(), 1);
    // The page that was left took the keyboard focus with it; it moves on to the new Home button
    // as focus does when its widget goes away.
    scene.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    auto* home = scene.window.findChild<QPushButton*>(QStringLiteral("notFoundHome"));
    home->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QVERIFY(home->hasFocus());
    QCOMPARE(homeFill(), fill);
    QCOMPARE(homeLabelBackground(), fill);
    savePicture(scene.window, QStringLiteral("not_found_after_drawer.png"));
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
