// POS mode in the running application against the stand-in: the owner activates this terminal as a
// billing device on the devices page and switches POS mode on with their password; counter staff
// sign in and out (the unfinished cart carried across), a member of another branch is refused, the
// owner leaves POS mode with their password, and signing out suspends the device at the server.
#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/devices_bloc/devices_bloc.h"
#include "blocs/pos_session_bloc/pos_cart_store.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/services/pos_mode_service.h"
#include "core/services/remote_config_service.h"
#include "core/services/storage_service.h"
#include "core/utils/error_handler.h"
#include "models/cart_snapshot_model/cart_snapshot_model.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "screens/branch_settings/setup_branch_billing_profile_screen.h"
#include "screens/devices/devices_screen.h"
#include "screens/pos/admin_exit_pos_dialog.h"
#include "screens/pos/admin_verify_password_dialog.h"
#include "screens/pos/pos_staff_login_screen.h"
#include "screens/profile/profile_screen.h"
#include "shell/app_drawer.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "support/accessible_tree.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/fake_channel.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_buttons.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/promo_banner_dialog.h"
#include "widgets/reactive_input_field.h"
#include "widgets/shell_sources.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace velto;
using namespace velto::test;

namespace {

const QString kPassword = QStringLiteral("Velto@123");

void savePicture(QWidget& widget, const QString& name) { test::savePicture(widget, QStringLiteral("pos"), name, 300); }

// Whether any file under `root` holds `text`.
QStringList filesHolding(const QString& root, const QByteArray& text) {
  QStringList found;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) {
      found << path;
    }
  }
  return found;
}

// The whole application over in-process plugins, the demo owner signed in with the restaurant (or
// the given branch) as the current branch.
class World : public AppWorld {
 public:
  explicit World(qint64 branchId = 1, Options options = {})
      : AppWorld([&] {
          options.savedBranch = branchId;
          return options;
        }()),
        urls(store.messenger(), QStringLiteral("velto/url_launcher")) {
    urls.on(QStringLiteral("launch"), [](const QVariant&) { return QVariant(true); });
  }

  template <typename T>
  T* shown(const QString& name = QString()) const {
    return shownAnywhere<T>(name);
  }
  PosSessionState session() const { return providers().read<PosSessionBloc>().state(); }

  FakeChannel urls;
};

void type(QLineEdit* edit, const QString& text) {
  edit->setFocus(Qt::TabFocusReason);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Signs a staff member in on the lock screen from the keyboard.
void staffLogIn(PosStaffLoginScreen* screen, const QString& email, const QString& password) {
  type(screen->staffField()->lineEdit(), email);
  type(screen->passwordField()->lineEdit(), password);
  pressEnter(screen->loginButton());
}

// Enter on the devices page's add button: the registration dialog it opens, null when none opens.
AppConfirmDialog* openRegistration(const World& world, DevicesScreen* devices) {
  pressEnter(devices->addButton());
  AppConfirmDialog* registration = nullptr;
  waitUntil([&] { return (registration = world.shown<AppConfirmDialog>(QStringLiteral("RegisterDeviceDialog"))); });
  return registration;
}

bool isRole(const World& world, MemberRole role) {
  const auto* success = std::get_if<RbacSuccess>(&world.providers().read<RbacBloc>().state());
  return success && success->role == role;
}

std::optional<UserModel> signedInUser(const World& world) {
  const std::optional<AuthModel> data = authenticatedData(world.providers().read<AuthBloc>().state());
  return data ? data->user : std::nullopt;
}

// The remote configuration with billing on, the one the application reads while this lives.
struct BillingOn {
  RemoteConfigService config;
  BillingOn() {
    config.applySettingsText(QStringLiteral(R"({"enableBillingFeature": true})"));
    RemoteConfigService::setInstance(&config);
  }
  ~BillingOn() { RemoteConfigService::setInstance(nullptr); }
  BillingOn(const BillingOn&) = delete;
  BillingOn& operator=(const BillingOn&) = delete;
};

}  // namespace

class PosFlowTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  void maskEmail_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("masked");
    QTest::newRow("two-character local part") << "ab@velto.test"
                                              << "a*@velto.test";
    QTest::newRow("three characters") << "abc@velto.test"
                                      << "a****c@velto.test";
    QTest::newRow("long local part keeps four stars") << "cashier99@velto.test"
                                                      << "c****9@velto.test";
    QTest::newRow("one character unchanged") << "a@velto.test"
                                             << "a@velto.test";
    QTest::newRow("no at sign unchanged") << "counter-7"
                                          << "counter-7";
    QTest::newRow("two at signs unchanged") << "a@b@velto.test"
                                            << "a@b@velto.test";
  }
  void maskEmail() {
    QFETCH(QString, email);
    QFETCH(QString, masked);
    QCOMPARE(PosSessionBloc::maskEmail(email), masked);
  }

  // The drawer's switch asks for what the branch lacks before POS mode: the mart has no billing
  // profile; the restaurant has one, but this terminal has no billing device.
  void posSwitchAsksForWhatIsMissing_data() {
    QTest::addColumn<qint64>("branch");
    QTest::addColumn<QString>("title");
    QTest::newRow("no billing profile") << qint64(2) << QStringLiteral("Billing Profile Required");
    QTest::newRow("no device on this terminal") << qint64(1) << QStringLiteral("POS Device Required");
  }
  void posSwitchAsksForWhatIsMissing() {
    QFETCH(qint64, branch);
    QFETCH(QString, title);
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world(branch, AppWorld::Options{.remoteSettings = true, .promotionShown = true});
    world.remoteConfig.applySettingsText(QStringLiteral(R"({"enableBillingFeature": true})"));
    world.start();
    QAbstractButton* toggle = nullptr;
    QVERIFY(waitUntil(
        [&] {
          AppDrawer* drawer = world.shown<AppDrawer>();
          toggle = drawer ? drawer->findChild<QAbstractButton*>(QStringLiteral("pos_mode_switch")) : nullptr;
          // The owner's role is known once the branch's permissions have loaded.
          return world.at(QStringLiteral("/orders")) && toggle && toggle->isVisible() &&
                 isOwner(world.providers().read<RbacBloc>().state());
        },
        std::chrono::seconds(20)));
    pressEnter(toggle);
    AppConfirmDialog* dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = world.shown<AppConfirmDialog>()); }, std::chrono::seconds(15)));
    auto* heading = dialog->findChild<QLabel*>(QStringLiteral("title"));
    QVERIFY(heading);
    QCOMPARE(heading->text(), title);
    QVERIFY(!world.providers().read<PosModeService>().isPosMode());
    pressEnter(dialog->cancelButton());
    QVERIFY(waitUntil([&] { return !world.shown<AppConfirmDialog>(); }));
    QVERIFY(!world.providers().read<PosModeService>().isPosMode());
    QVERIFY(world.at(QStringLiteral("/orders")));
  }

  // The order dashboard offers the billing promotion through the shell's flows: over the dashboard
  // of a branch without a billing profile (the time of showing stored), never to one with a profile.
  void dashboardOffersBillingPromotion_data() {
    QTest::addColumn<qint64>("branch");
    QTest::addColumn<bool>("offered");
    QTest::newRow("no billing profile") << qint64(2) << true;
    QTest::newRow("billing profile") << qint64(1) << false;
  }
  void dashboardOffersBillingPromotion() {
    QFETCH(qint64, branch);
    QFETCH(bool, offered);
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    World world(branch, AppWorld::Options{.remoteSettings = true});
    world.start();
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(20)));
    if (offered) {
      QVERIFY(waitUntil([&] { return world.shown<PromoBannerDialog>() != nullptr; }, std::chrono::seconds(15)));
      QVERIFY(await(world.store.storage().getPromoShownTime()).has_value());
      return;
    }
    QVERIFY(waitUntil(
        [&] {
          return std::holds_alternative<BranchBillingProfileSuccess>(
              world.providers().read<BranchBillingProfileBloc>().state());
        },
        std::chrono::seconds(15)));
    // The check hands the answer over on a later turn and ends there.
    for (int turn = 0; turn < 5; ++turn) {
      QCoreApplication::processEvents();
    }
    QVERIFY(!world.shown<PromoBannerDialog>());
    QVERIFY(!await(world.store.storage().getPromoShownTime()).has_value());
  }

  void posPeriodAgainstTheStandIn() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    const BillingOn billing;
    World world;
    world.start();
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")) && isRole(world, MemberRole::owner); },
                       std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));

    // --- The devices page: register this terminal and make it active.
    world.app->router().push(QStringLiteral("/devices"), 1);
    DevicesScreen* devices = nullptr;
    QVERIFY(waitUntil([&] {
      devices = world.shown<DevicesScreen>();
      return devices && devices->addButton()->isVisible();
    }));
    QVERIFY(devices->registerThisButton()->isVisible());
    AppConfirmDialog* registration = openRegistration(world, devices);
    QVERIFY(registration);
    auto* name = registration->findChild<CustomTextField*>(QStringLiteral("register_device_name"));
    QVERIFY(name);
    // A name of blanks keeps the dialog open and sends nothing.
    type(name->lineEdit(), QStringLiteral("   "));
    pressEnter(registration->confirmButton());
    QVERIFY(world.shown<AppConfirmDialog>(QStringLiteral("RegisterDeviceDialog")));
    type(name->lineEdit(), QStringLiteral("  Front Counter "));
    pressEnter(registration->confirmButton());
    QVERIFY2(waitUntil([&] { return devices->cards().size() == 1; }, std::chrono::seconds(30)),
             qPrintable(devices->listPage()->failureText()));
    DeviceCard* card = devices->cards().first();
    QCOMPARE(card->device().deviceName, QStringLiteral("Front Counter"));
    QCOMPARE(card->device().status, QStringLiteral("PENDINGACK"));
    QCOMPARE(card->actions(), (QStringList{"mark_ready", "suspend"}));
    // The card's menu button says whose actions it holds.
    auto* deviceMenu = card->findChild<QToolButton*>(QStringLiteral("device_menu"));
    QVERIFY(deviceMenu);
    QCOMPARE(deviceMenu->accessibleName(), QStringLiteral("Actions for Front Counter"));
    const std::optional<QString> storedSecret =
        await(world.providers().read<BillingDeviceRepo>().getLocalDevice(1))->secret;
    QVERIFY(storedSecret && !storedSecret->isEmpty());
    // "Make Active" with the stored secret: sent at once, no dialog.
    devices->makeActive(card->device().deviceId);
    QVERIFY(waitUntil(
        [&] {
          return devices->cards().size() == 1 && devices->cards().first()->device().status == QStringLiteral("ACTIVE");
        },
        std::chrono::seconds(10)));
    QCOMPARE(devices->cards().first()->actions(), QStringList{"suspend"});
    savePicture(*world.host, QStringLiteral("devices_screen.png"));
    // The secret lives in the secure store only: in this terminal's record, in no file.
    QVERIFY(world.store.entries.value(QStringLiteral("billingDevice_1")).contains(*storedSecret));
    QCOMPARE(await(world.providers().read<BillingDeviceRepo>().getLocalDevice(1))->secret, storedSecret);
    QCOMPARE(filesHolding(world.dir.path(), storedSecret->toUtf8()), QStringList());
    QCOMPARE(filesHolding(QFileInfo(world.store.preferencesPath()).absolutePath(), storedSecret->toUtf8()),
             QStringList());
    QCOMPARE(filesHolding(QDir::homePath(), storedSecret->toUtf8()), QStringList());
    world.app->router().pop();
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }));

    // --- The drawer's switch: a wrong password is refused, the right one locks the terminal.
    AppDrawer* drawer = nullptr;
    QAbstractButton* toggle = nullptr;
    QVERIFY(waitUntil([&] {
      drawer = world.shown<AppDrawer>();
      toggle = drawer ? drawer->findChild<QAbstractButton*>(QStringLiteral("pos_mode_switch")) : nullptr;
      return toggle && toggle->isVisible();
    }));
    pressEnter(toggle);
    AdminVerifyPasswordDialog* verify = nullptr;
    QVERIFY(waitUntil([&] { return (verify = world.shown<AdminVerifyPasswordDialog>()); }, std::chrono::seconds(10)));
    // Refused from "Verify", empty and then by the check, the password field takes the keyboard back
    // and reads the refusal with its name.
    pressEnter(verify->verifyButton());
    QCOMPARE(verify->passwordField()->shownError(), std::optional<QString>(QStringLiteral("Password is required")));
    QCOMPARE(QApplication::focusWidget(), verify->passwordField()->lineEdit());
    QCOMPARE(test::focusedDescription(), QStringLiteral("Password is required"));
    type(verify->passwordField()->lineEdit(), QStringLiteral("not-the-password"));
    pressEnter(verify->verifyButton());
    QVERIFY(waitUntil(
        [&] {
          return verify->passwordField()->shownError() == std::optional<QString>(AdminVerifyPasswordDialog::kFailed);
        },
        std::chrono::seconds(10)));
    QCOMPARE(QApplication::focusWidget(), verify->passwordField()->lineEdit());
    QCOMPARE(test::focusedDescription(), AdminVerifyPasswordDialog::kFailed);
    QVERIFY(!PosModeService::instance().isPosMode() && !world.providers().read<PosModeService>().isPosMode());
    QTest::keyClick(verify->passwordField()->lineEdit(), Qt::Key_X);
    QCOMPARE(verify->passwordField()->shownError(), std::nullopt);  // typing removed the failure
    // The right password, but the secure store refuses the flag (its write and the retry): the
    // owner is told, and POS mode stays off. The next try switches it on.
    world.store.secure().refuseWrites(StorageService::kIsPosModeActive, 2);
    type(verify->passwordField()->lineEdit(), kPassword);
    pressEnter(verify->verifyButton());
    QVERIFY(world.snackbarSays(ErrorHandler::kDefaultMessage));
    QVERIFY(world.shown<AdminVerifyPasswordDialog>() == nullptr);
    QVERIFY(!world.providers().read<PosModeService>().isPosMode());
    QVERIFY(!world.store.entries.contains(StorageService::kIsPosModeActive));
    QVERIFY(world.at(QStringLiteral("/orders")));
    QVERIFY(waitUntil([&] {
      drawer = world.shown<AppDrawer>();
      toggle = drawer ? drawer->findChild<QAbstractButton*>(QStringLiteral("pos_mode_switch")) : nullptr;
      return toggle && toggle->isVisible();
    }));
    pressEnter(toggle);
    QVERIFY(waitUntil([&] { return (verify = world.shown<AdminVerifyPasswordDialog>()); }, std::chrono::seconds(10)));
    type(verify->passwordField()->lineEdit(), kPassword);
    pressEnter(verify->verifyButton());
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/pos-staff-login")); }, std::chrono::seconds(10)));
    QVERIFY(world.providers().read<PosModeService>().isPosMode());
    QCOMPARE(world.store.entries.value(QStringLiteral("isPosModeActive")), QStringLiteral("true"));
    PosStaffLoginScreen* lock = nullptr;
    QVERIFY(waitUntil([&] {
      lock = world.shown<PosStaffLoginScreen>();
      const PosSessionState current = world.session();
      const auto* required = std::get_if<StaffLoginRequired>(&current);
      return lock && lock->showsForm() && required && lock->branchName() == QStringLiteral("Velto Restaurant");
    }));
    QCOMPARE(std::get<StaffLoginRequired>(world.session()).adminEmail, std::optional<QString>("o****r@velto.test"));
    savePicture(*world.host, QStringLiteral("staff_login.png"));

    // --- The owner's profile refresh is still on its way when the staff take over the terminal: the
    // stand-in holds it and answers it last. Every profile shown from here on is recorded.
    ProfileBloc& profiles = world.providers().read<ProfileBloc>();
    const QString meOperation = QStringLiteral("Me");
    // The owner's own profile reads (the sign-in's and the one after the password check that
    // switched POS mode on) are theirs to show, and one still on its way would take the hold meant
    // for the refresh below: the recording starts once both have been answered and shown.
    QVERIFY(waitUntil([&] {
      const QJsonArray mes = backend.journal(meOperation);
      const bool answered = mes.size() >= 2 && std::all_of(mes.begin(), mes.end(), [](const QJsonValue& me) {
                              return me.toObject().contains(QStringLiteral("status"));
                            });
      const auto* loaded = std::get_if<ProfileLoaded>(&profiles.state());
      return answered && loaded && !loaded->isRefreshing;
    }));
    const qsizetype mesBefore = backend.journal(meOperation).size();
    backend.addFault({{QStringLiteral("operation"), meOperation}, {QStringLiteral("hold"), true}});
    profiles.add(FetchProfile{});
    QVERIFY(waitUntil([&] { return backend.journal(meOperation).size() > mesBefore; }));
    const auto lateAnswered = [&] {
      return backend.journal(meOperation).at(mesBefore).toObject().contains(QStringLiteral("status"));
    };
    QStringList profilesShown;
    const QMetaObject::Connection recording = connect(&profiles, &BlocBase::stateChanged, this, [&] {
      if (const std::optional<UserModel> user = loadedUser(profiles.state())) {
        profilesShown << user->email;
      }
    });

    // --- A staff ID of blanks is refused by the form, which takes the keyboard to that field (read
    // with its message); the mart's member is refused by the branch check.
    type(lock->staffField()->lineEdit(), QStringLiteral("   "));
    type(lock->passwordField()->lineEdit(), kPassword);
    pressEnter(lock->loginButton());
    QCOMPARE(lock->staffField()->shownError(), std::optional<QString>(PosStaffLoginScreen::kStaffRequired));
    QCOMPARE(QApplication::focusWidget(), lock->staffField()->lineEdit());
    QCOMPARE(test::focusedDescription(), PosStaffLoginScreen::kStaffRequired);
    QVERIFY(std::holds_alternative<StaffLoginRequired>(world.session()));
    staffLogIn(lock, QStringLiteral(" martstaff@velto.test "), kPassword);
    QVERIFY(
        waitUntil([&] { return world.snackbar() == PosSessionBloc::kNoBranchPermission; }, std::chrono::seconds(10)));
    QVERIFY(waitUntil([&] { return std::holds_alternative<StaffLoginRequired>(world.session()); }));
    QVERIFY(world.at(QStringLiteral("/pos-staff-login")));
    // The keyboard stays in the password field, which reads the refusal (a second Enter tries again
    // rather than opening the owner's exit dialog).
    QCOMPARE(QApplication::focusWidget(), lock->passwordField()->lineEdit());
    QCOMPARE(QAccessible::queryAccessibleInterface(lock->passwordField()->lineEdit())->text(QAccessible::Description),
             PosSessionBloc::kNoBranchPermission);
    QVERIFY(!world.store.entries.contains(QStringLiteral("accessToken")));
    QCOMPARE(world.store.entries.value(QStringLiteral("posAdminEmail")), QStringLiteral("owner@velto.test"));

    // --- The cashier signs in: the dashboard with the cashier as the user and a staff member's rights.
    staffLogIn(lock, QStringLiteral("cashier@velto.test"), kPassword);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(15)),
             qPrintable(world.snackbar()));
    QVERIFY(waitUntil(
        [&] {
          const std::optional<UserModel> user = signedInUser(world);
          return user && user->email == QStringLiteral("cashier@velto.test") && isRole(world, MemberRole::staff);
        },
        std::chrono::seconds(15)));
    const auto* rights = std::get_if<RbacSuccess>(&world.providers().read<RbacBloc>().state());
    QVERIFY(rights->permissions.contains(AppPermission::createOrder));
    QVERIFY(!rights->permissions.contains(AppPermission::deleteOrder));
    QCOMPARE(world.providers().read<PosModeService>().currentStaff()->email, QStringLiteral("cashier@velto.test"));
    // Only the cashier shows, also once the owner's answer has come in; the terminal's branch stays
    // (the drawer and the order board read these holders).
    const QString cashier = QStringLiteral("cashier@velto.test");
    QVERIFY(waitUntil([&] { return loadedUser(profiles.state()) && loadedUser(profiles.state())->email == cashier; },
                      std::chrono::seconds(10)));
    QVERIFY(!lateAnswered());
    QCOMPARE(backend.releaseHeld(), 1);
    QVERIFY(waitUntil(lateAnswered, std::chrono::seconds(10)));
    // The late answer has left the stand-in; the terminal takes it within a few event-loop turns.
    QTest::qWait(300);
    disconnect(recording);
    profilesShown.removeDuplicates();
    QCOMPARE(profilesShown.join(QStringLiteral(", ")), cashier);
    QCOMPARE(loadedUser(profiles.state())->email, cashier);
    QCOMPARE(world.branches().selectedBranchId(), std::optional<qint64>(1));
    const std::optional<QString> cachedUser = await(world.providers().read<StorageService>().getCachedUser());
    QVERIFY2(cachedUser && cachedUser->contains(cashier), qPrintable(cachedUser.value_or(QString())));

    // --- An unfinished cart, then the POS log-out from the profile screen keeps it.
    CartSnapshotModel taken;
    taken.items = {OrderItemModel{QStringLiteral("42"), 7, QStringLiteral("Momo"), QStringLiteral("Steamed"), 180, 2}};
    taken.customerName = QStringLiteral("Table guest");
    const QJsonObject cart = taken.toJson();
    world.providers().read<PosCartStore>().setCurrent(cart);
    QAbstractButton* avatar = nullptr;
    QVERIFY(waitUntil([&] { return (avatar = world.shown<QAbstractButton>(QStringLiteral("profile_avatar"))); }));
    pressEnter(avatar);
    ProfileScreen* profile = nullptr;
    QVERIFY(waitUntil(
        [&] {
          profile = world.shown<ProfileScreen>();
          return profile && profile->tile(QStringLiteral("Full Name")) &&
                 profile->tile(QStringLiteral("Full Name"))->isVisible();
        },
        std::chrono::seconds(10)));
    QCOMPARE(profile->logOutText(), ProfileScreen::kPosLogOut);
    QVERIFY(profile->tile(QStringLiteral("Full Name"))->accessibleName().contains(QStringLiteral("Demo Cashier")));
    savePicture(*world.host, QStringLiteral("profile_screen.png"));
    pressEnter(profile->logOutButton());
    AppConfirmDialog* logOut = nullptr;
    QVERIFY(waitUntil([&] { return (logOut = profile->logOutDialog()) && logOut->isVisible(); }));
    QCOMPARE(logOut->findChild<QLabel*>(QStringLiteral("title"))->text(), ProfileScreen::kPosLogOut);
    {
      // A profile read answered with the same person keeps the screen's controls: the dialog's
      // opener is still there to take the keyboard back.
      QVERIFY(waitUntil([&] {
        const QJsonArray mes = backend.journal(meOperation);
        const bool answered = std::all_of(mes.begin(), mes.end(), [](const QJsonValue& me) {
          return me.toObject().contains(QStringLiteral("status"));
        });
        const auto* loaded = std::get_if<ProfileLoaded>(&profiles.state());
        return answered && loaded && !loaded->isRefreshing;
      }));
      QPointer<QWidget> opener(profile->logOutButton());
      int changes = 0;
      QObject counting;
      connect(&profiles, &BlocBase::stateChanged, &counting, [&changes] { ++changes; });
      profiles.add(FetchProfile{});
      QVERIFY(waitUntil([&] {
        const auto* loaded = std::get_if<ProfileLoaded>(&profiles.state());
        return changes >= 2 && loaded && !loaded->isRefreshing;
      }));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY2(opener, "the answer built the profile's controls again");
      QCOMPARE(profile->logOutButton(), opener.data());
    }
    pressEnter(logOut->confirmButton());
    QVERIFY(waitUntil(
        [&] {
          const PosSessionState current = world.session();
          const auto* required = std::get_if<StaffLoginRequired>(&current);
          return required && required->hasPendingCart && world.at(QStringLiteral("/pos-staff-login"));
        },
        std::chrono::seconds(10)));
    QVERIFY(waitUntil([&] { return !world.shown<ProfileScreen>(); }));
    QVERIFY(world.providers().read<PosModeService>().isPosMode());
    QVERIFY(!world.store.entries.contains(QStringLiteral("accessToken")));
    const QJsonObject kept =
        QJsonDocument::fromJson(world.store.entries.value(QStringLiteral("pendingCartSnapshot")).toUtf8()).object();
    QCOMPARE(kept, cart);

    // --- The next staff member is offered the cart (the mark shows before anyone signs in).
    QVERIFY(waitUntil([&] {
      lock = world.shown<PosStaffLoginScreen>();
      return lock && lock->showsForm() && lock->pendingCartMark()->isVisible();
    }));
    world.providers().read<PosCartStore>().setCurrent(std::nullopt);
    staffLogIn(lock, QStringLiteral("waiter@velto.test"), kPassword);
    AppConfirmDialog* restoreDialog = nullptr;
    QVERIFY2(waitUntil([&] { return (restoreDialog = lock->restoreDialog()) && restoreDialog->isVisible(); },
                       std::chrono::seconds(15)),
             qPrintable(world.snackbar()));
    pressEnter(restoreDialog->confirmButton());
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(10)));
    QCOMPARE(world.providers().read<PosCartStore>().current(), std::optional<QJsonObject>(cart));
    QVERIFY(world.store.entries.contains(QStringLiteral("pendingCartSnapshot")));  // restoring keeps it stored
    QVERIFY(waitUntil(
        [&] {
          const std::optional<UserModel> user = signedInUser(world);
          return user && user->email == QStringLiteral("waiter@velto.test");
        },
        std::chrono::seconds(10)));
    QVERIFY(waitUntil(
        [&] {
          const std::optional<UserModel> shown = loadedUser(world.providers().read<ProfileBloc>().state());
          return shown && shown->email == QStringLiteral("waiter@velto.test");
        },
        std::chrono::seconds(10)));

    // --- The session expires for the waiter: only the staff member is signed out.
    await(world.app->onSessionExpired());
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/pos-staff-login")); }, std::chrono::seconds(10)));
    QVERIFY(world.providers().read<PosModeService>().isPosMode());

    // --- Leaving POS mode needs the owner's password.
    QVERIFY(waitUntil([&] { return (lock = world.shown<PosStaffLoginScreen>()) && lock->showsForm(); }));
    pressEnter(lock->exitButton());
    AdminExitPOSDialog* exit = nullptr;
    QVERIFY(waitUntil([&] { return (exit = world.shown<AdminExitPOSDialog>()); }));
    QCOMPARE(exit->accountLabel()->text(), QStringLiteral("Account: o****r@velto.test"));
    pressEnter(exit->confirmDialog()->confirmButton());
    QCOMPARE(exit->passwordField()->shownError(), std::optional<QString>(QStringLiteral("Password is required")));
    QCOMPARE(QApplication::focusWidget(), exit->passwordField()->lineEdit());
    QCOMPARE(test::focusedDescription(), QStringLiteral("Password is required"));
    // Sent with Enter from the field: a refused password leaves the keyboard there, to type again.
    type(exit->passwordField()->lineEdit(), QStringLiteral("wrong-password"));
    QTest::keyClick(exit->passwordField()->lineEdit(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return exit->errorText().has_value(); }, std::chrono::seconds(10)));
    QCOMPARE(QApplication::focusWidget(), exit->passwordField()->lineEdit());
    QVERIFY(world.providers().read<PosModeService>().isPosMode());
    QVERIFY(world.at(QStringLiteral("/pos-staff-login")));
    savePicture(*world.host, QStringLiteral("exit_dialog.png"));
    type(exit->passwordField()->lineEdit(), kPassword);
    QCOMPARE(exit->errorText(), std::nullopt);
    pressEnter(exit->confirmDialog()->confirmButton());
    QVERIFY(waitUntil(
        [&] {
          const std::optional<UserModel> user = signedInUser(world);
          return world.at(QStringLiteral("/orders")) && !world.providers().read<PosModeService>().isPosMode() && user &&
                 user->email == QStringLiteral("owner@velto.test");
        },
        std::chrono::seconds(15)));
    QCOMPARE(world.store.entries.value(QStringLiteral("isPosModeActive")), QStringLiteral("false"));
    QVERIFY(!world.store.entries.contains(QStringLiteral("posAdminEmail")));

    // --- Signing out suspends this terminal's device at the server and forgets it here.
    const QString deviceId = await(world.providers().read<BillingDeviceRepo>().getLocalDevice(1))->deviceId;
    world.providers().read<AuthBloc>().add(UserLoggedOut{});
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/login")); }, std::chrono::seconds(15)));
    QVERIFY(!world.store.entries.contains(QStringLiteral("billingDevice_1")));
    bool suspended = false;
    for (const QJsonValue& entry : backend.journal(QStringLiteral("SuspendDevice"), QStringLiteral("billing"))) {
      suspended =
          suspended ||
          entry.toObject().value(QStringLiteral("variables")).toObject().value(QStringLiteral("deviceId")) == deviceId;
    }
    QVERIFY(suspended);
  }

  // The devices page opened from the billing profile by keyboard takes the keyboard with it: it
  // stays on the page once its devices are read, never in the drawer; a registration that fails
  // leaves it on "Retry".
  void devicesPageKeepsTheKeyboard() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    const BillingOn billing;
    World world;
    world.start();
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(20)));
    world.app->router().push(QStringLiteral("/setup-branch-billing-profile"), 1);
    SetupBranchBillingProfileScreen* profile = nullptr;
    QVERIFY(waitUntil(
        [&] {
          profile = world.shown<SetupBranchBillingProfileScreen>();
          return profile && profile->button(QStringLiteral("Manage POS Devices"));
        },
        std::chrono::seconds(10)));
    pressEnter(profile->button(QStringLiteral("Manage POS Devices")));
    DevicesScreen* devices = nullptr;
    QVERIFY(waitUntil(
        [&] {
          devices = world.shown<DevicesScreen>();
          return devices && devices->addButton()->isVisible();
        },
        std::chrono::seconds(10)));
    for (int turn = 0; turn < 5; ++turn) {
      QCoreApplication::processEvents();
    }
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused && devices->isAncestorOf(focused),
             focused ? qPrintable(focused->metaObject()->className() + QStringLiteral(" ") + focused->accessibleName())
                     : "nothing");

    devices->addButton()->setFocus(Qt::TabFocusReason);
    AppConfirmDialog* registration = openRegistration(world, devices);
    QVERIFY(registration);
    auto* name = registration->findChild<CustomTextField*>(QStringLiteral("register_device_name"));
    QVERIFY(name);
    type(name->lineEdit(), QStringLiteral("Front Counter"));
    backend.addFault(QJsonObject{{"endpoint", "billing"},
                                 {"operation", "RegisterDevice"},
                                 {"kind", "graphqlError"},
                                 {"message", "The device service is down"}});
    pressEnter(registration->confirmButton());
    QVERIFY(waitUntil([&] { return devices->listPage()->retryButton()->isVisible(); }, std::chrono::seconds(10)));
    for (int turn = 0; turn < 5; ++turn) {
      QCoreApplication::processEvents();
    }
    focused = QApplication::focusWidget();
    QVERIFY2(focused == devices->listPage()->retryButton(),
             focused ? qPrintable(focused->metaObject()->className() + QStringLiteral(" ") + focused->accessibleName())
                     : "nothing");
  }

  // The mart sets up its billing profile from the drawer: a VAT profile with prices that exclude
  // VAT and offline sync on; both reach the stand-in, and a later edit of the PAN keeps them.
  void billingProfileAgainstTheStandIn() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    const BillingOn billing;
    World world(2);
    world.start();
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/orders")) && isRole(world, MemberRole::owner); },
                       std::chrono::seconds(20)),
             qPrintable(world.app->router().location()));
    const auto drawerTile = [&](const QString& label) -> QAbstractButton* {
      AppDrawer* drawer = world.shown<AppDrawer>();
      if (!drawer) {
        return nullptr;
      }
      for (QAbstractButton* tile : drawer->findChildren<QAbstractButton*>()) {
        if (tile->isVisible() && tile->text() == label) {
          return tile;
        }
      }
      return nullptr;
    };

    // --- The mart has no profile: the order dashboard shows the billing promotion once on arrival
    // (nothing was shown in the last four hours), and the drawer offers it too.
    PromoBannerDialog* arrival = nullptr;
    QVERIFY(waitUntil([&] { return (arrival = world.shown<PromoBannerDialog>()); }, std::chrono::seconds(10)));
    QVERIFY(world.at(QStringLiteral("/orders")));
    savePicture(*world.host, QStringLiteral("billing_promotion_on_dashboard.png"));
    pressEnter(arrival->laterButton());
    QVERIFY(waitUntil([&] { return !world.shown<PromoBannerDialog>(); }));
    QAbstractButton* apply = nullptr;
    QVERIFY(waitUntil([&] { return (apply = drawerTile(AppDrawer::kApplyBilling)); }, std::chrono::seconds(10)));
    pressEnter(apply);
    PromoBannerDialog* promo = nullptr;
    QVERIFY(waitUntil([&] { return (promo = world.shown<PromoBannerDialog>()); }));
    savePicture(*world.host, QStringLiteral("billing_promotion_dialog.png"));
    pressEnter(promo->laterButton());
    QVERIFY(waitUntil([&] { return !world.shown<PromoBannerDialog>(); }));

    // --- The drawer's billing profile entry: no profile yet, then the set-up form.
    QAbstractButton* entry = nullptr;
    QVERIFY(waitUntil([&] { return (entry = drawerTile(QStringLiteral("Billing Profile"))); }));
    pressEnter(entry);
    SetupBranchBillingProfileScreen* screen = nullptr;
    QVERIFY(waitUntil(
        [&] {
          screen = world.shown<SetupBranchBillingProfileScreen>();
          return screen && screen->button(QStringLiteral("Setup Billing Profile"));
        },
        std::chrono::seconds(10)));
    QCOMPARE(world.app->router().location(), QStringLiteral("/setup-branch-billing-profile"));
    // The keyboard is on a control of the window, not nowhere (the entry pressed was in a drawer
    // built anew for the page).
    QVERIFY2(waitUntil(
                 [&] {
                   QWidget* focused = QApplication::focusWidget();
                   return focused && focused->isVisible() && focused->window() == world.host->window();
                 },
                 std::chrono::seconds(2)),
             "the keyboard is nowhere");
    savePicture(*world.host, QStringLiteral("billing_profile_none.png"));
    pressEnter(screen->button(QStringLiteral("Setup Billing Profile")));
    QVERIFY(waitUntil([&] { return screen->field(QStringLiteral("panNumber")); }));
    QCOMPARE(screen->field(QStringLiteral("businessNameEn"))->text(), QStringLiteral("Velto Mart"));
    QVERIFY(!screen->field(QStringLiteral("vatNumber")));  // shown only for a VAT registration
    // An empty PAN and reference keep the form from sending anything.
    pressEnter(screen->submitButton());
    QCOMPARE(screen->field(QStringLiteral("panNumber"))->shownError(), std::optional<QString>("PAN is required"));
    QCOMPARE(screen->field(QStringLiteral("branchCode"))->shownError(),
             std::optional<QString>("Branch code is required"));
    QVERIFY(!screen->isSubmitting());
    type(screen->field(QStringLiteral("panNumber"))->lineEdit(), QStringLiteral("601234567"));
    pressEnter(screen->switchRow(QStringLiteral("isVatRegistered")));
    QVERIFY(screen->switchRow(QStringLiteral("isVatInclusive"))->isChecked());
    pressEnter(screen->switchRow(QStringLiteral("isVatInclusive")));  // prices exclude VAT
    type(screen->field(QStringLiteral("vatNumber"))->lineEdit(), QStringLiteral("601234567"));
    type(screen->field(QStringLiteral("branchCode"))->lineEdit(), QStringLiteral(" VM-001 "));
    type(screen->field(QStringLiteral("businessAddress"))->lineEdit(), QStringLiteral("Lakeside, Pokhara"));
    type(screen->field(QStringLiteral("irdBranchRegistrationRef"))->lineEdit(), QStringLiteral("IRD-REF-001"));
    pressEnter(screen->switchRow(QStringLiteral("offlineSyncEnabled")));
    savePicture(*world.host, QStringLiteral("billing_profile_setup.png"));
    pressEnter(screen->submitButton());
    QVERIFY2(
        waitUntil([&] { return screen->detail(QStringLiteral("Offline Sync")).has_value(); }, std::chrono::seconds(15)),
        qPrintable(world.snackbar()));
    QCOMPARE(world.snackbar(), SetupBranchBillingProfileScreen::kSaved);
    QCOMPARE(screen->detail(QStringLiteral("Offline Sync")), std::optional<QString>("Enabled"));
    QCOMPARE(screen->detail(QStringLiteral("VAT Inclusive")), std::optional<QString>("No"));
    QCOMPARE(screen->detail(QStringLiteral("Branch Code")), std::optional<QString>("VM-001"));
    QVERIFY(screen->button(QStringLiteral("Manage POS Devices")) && screen->button(QStringLiteral("Edit Profile")));
    savePicture(*world.host, QStringLiteral("billing_profile_details.png"));
    // The stand-in holds both choices (asked without the application's cache).
    GraphQLService& graphql = world.services->instanceProvider().graphQLService;
    std::optional<BranchBillingProfileModel> held = await(BranchBillingProfileRepo(graphql).getBranchBillingProfile(2));
    QVERIFY(held);
    QVERIFY(!held->isVatInclusive);
    QVERIFY(held->offlineSyncEnabled);
    QCOMPARE(held->billType, QStringLiteral("vat"));

    // --- Editing the PAN: the form starts from the profile's own offline sync; saving keeps it.
    // The button leaves with the details: the keyboard goes to the form's first field, not to the
    // drawer.
    pressEnter(screen->button(QStringLiteral("Edit Profile")));
    QVERIFY(waitUntil([&] { return screen->field(QStringLiteral("panNumber")); }));
    QVERIFY(screen->isEditMode());
    QCOMPARE(QApplication::focusWidget(), screen->field(QStringLiteral("businessNameEn"))->lineEdit());
    QVERIFY(!screen->field(QStringLiteral("branchCode")));  // set-up fields only
    QVERIFY(screen->switchRow(QStringLiteral("offlineSyncEnabled"))->isChecked());
    QVERIFY(!screen->switchRow(QStringLiteral("isVatInclusive"))->isChecked());
    type(screen->field(QStringLiteral("panNumber"))->lineEdit(), QStringLiteral("601234568"));
    savePicture(*world.host, QStringLiteral("billing_profile_edit.png"));
    pressEnter(screen->submitButton());
    QVERIFY(
        waitUntil([&] { return screen->detail(QStringLiteral("PAN Number")) == std::optional<QString>("601234568"); },
                  std::chrono::seconds(15)));
    // A detail is a Tab stop read as a read-only text: its label, then the value it shows.
    auto* pan = screen->findChild<QLabel*>(QStringLiteral("detail:PAN Number"));
    QVERIFY(pan && (pan->focusPolicy() & Qt::TabFocus));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(pan);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("PAN Number"));
    QCOMPARE(read->text(QAccessible::Value), QStringLiteral("601234568"));
    QVERIFY(read->state().readOnly && !read->state().editable);
    held = await(BranchBillingProfileRepo(graphql).getBranchBillingProfile(2));
    QVERIFY(held);
    QCOMPARE(held->panNumber, QStringLiteral("601234568"));
    QVERIFY(held->offlineSyncEnabled);
    QVERIFY(!held->isVatInclusive);
  }
};

VELTO_TEST_CLASS(PosFlowTest);
#include "pos_flow_test.moc"
