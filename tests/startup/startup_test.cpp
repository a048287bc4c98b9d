// The whole application started against the stand-in backend: what a first start sends and logs,
// and how often the role is asked for when a staff member's session is restored.
#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/services/pos_mode_service.h"
#include "repositories/auth_repo/auth_repo.h"
#include "screens/landing/landing_screen.h"
#include "screens/order_dashboard/order_dashboard_screen.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/fake_channel.h"
#include "support/fake_clock.h"
#include "support/sign_in.h"
#include "support/test_registry.h"
#include "widgets/list_page.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

namespace {

// Every message logged while it lives.
class LogCapture {
 public:
  LogCapture() {
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
  }
  QStringList messages;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (s_current) {
      s_current->messages << QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ") +
                                 message;
      if (s_current->m_previous) {
        s_current->m_previous(type, context, message);
      }
    }
  }
  static inline LogCapture* s_current = nullptr;
  QtMessageHandler m_previous = nullptr;
};

// Start-up over in-process plugins (secure storage in memory, connectivity reporting a network, the
// database in a temporary folder) with every endpoint on the stand-in backend.
class OnlineWorld {
 public:
  OnlineWorld() : m_connectivity(store.messenger(), QStringLiteral("velto/connectivity")) {
    m_connectivity.on(QStringLiteral("check"), [](const QVariant&) { return QVariant(QStringList{"wifi"}); });
    m_connectivity.on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
    StorageService::setInstance(&store.storage());
    PosModeService::instance().setFlagWriter({});
    PosModeService::instance().togglePosMode(false);
    PosModeService::instance().setStaff(std::nullopt);
  }
  ~OnlineWorld() {
    mainApp.reset();
    services.reset();
    PosModeService::instance().setFlagWriter({});
    PosModeService::instance().togglePosMode(false);
    StorageService::setInstance(nullptr);
  }

  void start() {
    MainHelperOptions options;
    options.messenger = store.messenger();
    options.initializeCloud = false;
    options.databasePath = m_dir.filePath(QStringLiteral("velto_pos.sqlite"));
    services = await(mainHelper(options));
  }
  void showMainApp() {
    host.resize(1280, 720);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    mainApp.reset(new MainApp(services->instanceProvider(), store.messenger(), MainApp::appProviderLists));
    layout->addWidget(mainApp.get());
    host.show();
  }
  Providers& providers() { return mainApp->providers(); }

  test::StorageFixture store;
  std::unique_ptr<AppServices> services;
  QWidget host;
  std::unique_ptr<MainApp> mainApp;

 private:
  QTemporaryDir m_dir;
  test::FakeChannel m_connectivity;
};

QStringList operations(test::BackendLauncher& backend) {
  QStringList names;
  for (const QJsonValue& entry : backend.journal()) {
    names << entry.toObject().value(QStringLiteral("operationName")).toString();
  }
  return names;
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT
  std::unique_ptr<test::BackendLauncher> m_backend;

 private Q_SLOTS:
  void initTestCase() {
    VELTO_REQUIRE_BACKEND();
    m_backend = std::make_unique<test::BackendLauncher>();
    QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
    m_backend->applyToEnvironment();
  }
  void init() { m_backend->reset(); }
  void cleanupTestCase() {
    m_backend.reset();
    test::BackendLauncher::clearEnvironment();
  }

  // A first start on a fresh home folder: no stored session, so nothing that needs one is sent
  // (no "me" query, no log-out), the POS-mode flag, off as it was, is not written back, and nothing
  // is logged as failed or unhandled; the start page shows. The same when the secure store refuses
  // every write (no keyring to take them).
  void firstStartIsQuiet_data() {
    QTest::addColumn<bool>("writesRefused");
    QTest::newRow("secure store") << false;
    QTest::newRow("secure store refusing writes") << true;
  }
  void firstStartIsQuiet() {
    QFETCH(bool, writesRefused);
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    m_backend->clearJournal();
    LogCapture log;
    OnlineWorld world;
    if (writesRefused) {
      world.store.channel().failNext(QStringLiteral("write"), 1000);
    }
    world.start();
    world.showMainApp();
    auto* landing = world.mainApp->findChild<LandingScreen*>();
    QVERIFY(landing);
    clock.advance(AuthBloc::kStartupWait);
    QVERIFY(waitUntil([&] { return landing->view() == LandingScreen::View::StartPage; }));
    // Anything still under way (a fetch of the user, a sign-out) has had its time to go out.
    for (int i = 0; i < 5; ++i) {
      clock.advance(std::chrono::seconds(1));
      QTest::qWait(20);
    }
    QVERIFY(std::holds_alternative<AuthenticationUnauthenticated>(world.providers().read<AuthBloc>().state()));
    QVERIFY(std::holds_alternative<PosSessionNoSession>(world.providers().read<PosSessionBloc>().state()));
    QCOMPARE(operations(*m_backend), QStringList());
    for (const auto& [method, arguments] : world.store.channel().calls()) {
      QVERIFY2(method != QLatin1String("write") ||
                   arguments.toMap().value(QStringLiteral("key")) != StorageService::kIsPosModeActive,
               qPrintable(arguments.toMap().value(QStringLiteral("value")).toString()));
    }
    for (const QString& message : log.messages) {
      QVERIFY2(!message.contains(QStringLiteral("failed"), Qt::CaseInsensitive), qPrintable(message));
      QVERIFY2(!message.contains(QStringLiteral("unhandled"), Qt::CaseInsensitive), qPrintable(message));
    }
  }

  // A saved session (with its branch) signs in by itself at start and opens the board: the keyboard
  // is on the board's first control, as after a sign-in by hand, not on a control that covers the
  // window and names nothing.
  void savedSessionStartsWithTheKeyboardOnTheBoard() {
    OnlineWorld world;
    world.start();
    test::signIn(world.services->instanceProvider().graphQLService, world.store.storage());
    await(world.store.storage().saveSelectedBranch(1));
    world.showMainApp();
    // As the program's window does when no page has a control yet (the splash): the keyboard is on
    // the bare view that holds the pages.
    world.mainApp->setFocus();
    QWidget* board = nullptr;
    QVERIFY(waitUntil(
        [&] {
          board = world.mainApp->findChild<OrderDashboardScreen*>();
          return board && board->isVisible() && world.mainApp->router().location() == QStringLiteral("/orders");
        },
        std::chrono::seconds(20)));
    const auto describe = [](const QWidget* widget) {
      return widget ? QStringLiteral("%1 '%2' (%3) %4x%5")
                          .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                               widget->accessibleName())
                          .arg(widget->width())
                          .arg(widget->height())
                    : QStringLiteral("nothing");
    };
    // The board draws its controls once its reads answer.
    const auto onBoard = [&] {
      QWidget* focused = QApplication::focusWidget();
      return focused && board->isAncestorOf(focused);
    };
    QVERIFY2(waitUntil(onBoard, std::chrono::seconds(10)), qPrintable(describe(QApplication::focusWidget())));
    QWidget* focused = QApplication::focusWidget();
    QCOMPARE(focused, kit::firstTabStop(board, board));
  }

  // A staff member's session restored at start in POS mode: the role of the branch is asked once,
  // although the session, the sign-in and two branch loads all report the branch.
  void staffSessionAsksForTheRoleOnce() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    OnlineWorld world;
    world.start();
    test::signIn(world.services->instanceProvider().graphQLService, world.store.storage(),
                 QStringLiteral("staff@velto.test"));
    await(world.store.storage().setPosModeActive(true));
    await(world.store.storage().savePosAdminEmail(QStringLiteral("owner@velto.test")));
    m_backend->clearJournal();

    world.showMainApp();
    Providers& providers = world.providers();
    QVERIFY(
        waitUntil([&] { return std::holds_alternative<PosSessionActive>(providers.read<PosSessionBloc>().state()); }));
    const auto settled = [&] {
      const auto* branches = std::get_if<BranchLoaded>(&providers.read<BranchBloc>().state());
      const auto* auth = std::get_if<AuthenticationAuthenticated>(&providers.read<AuthBloc>().state());
      return branches && !branches->isRefreshing && branches->selectedBranch && auth &&
             auth->authData.accessToken == std::optional<QString>(kPersistedSessionMarker) &&
             std::holds_alternative<RbacSuccess>(providers.read<RbacBloc>().state());
    };
    for (int i = 0; i < 100 && !settled(); ++i) {
      clock.advance(std::chrono::milliseconds(250));
      QTest::qWait(10);
    }
    QVERIFY(settled());
    QCOMPARE(std::get<RbacSuccess>(providers.read<RbacBloc>().state()).role, MemberRole::staff);
    QCOMPARE(operations(*m_backend).count(QStringLiteral("MyPermissions")), 1);
    // Branch loads that report the same branch again do not ask again.
    QCOMPARE(operations(*m_backend).count(QStringLiteral("GetBranches")) >= 2, true);

    // Signing out clears the role.
    providers.read<AuthBloc>().add(UserLoggedOut{});
    QVERIFY(waitUntil([&] { return std::holds_alternative<RbacInitial>(providers.read<RbacBloc>().state()); }));
  }
};

VELTO_TEST_CLASS(StartupTest);
#include "startup_test.moc"
