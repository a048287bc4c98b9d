// The device repository, the POS session and the device gate's state holder against the stand-in:
// the secret rule, the membership check and the sign-in mends.
#include "blocs/device_registration_bloc/device_registration_bloc.h"
#include "blocs/devices_bloc/devices_bloc.h"
#include "blocs/pos_session_bloc/pos_cart_store.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/network/graphql_service.h"
#include "core/services/pos_mode_service.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "repositories/cart_repo/cart_repo.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/core_fixtures.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;
using namespace velto::test;

namespace {

const QString kOwnerPassword = QStringLiteral("Velto@123");

// The services over the in-memory secure store, signed in as the demo owner.
struct Stack {
  StorageFixture store;
  GraphQLService graphql{store.storage()};
  AuthRepo auth{graphql, store.storage()};
  BillingDeviceRepo devices{graphql, store.storage()};
  BranchBillingProfileRepo profiles{graphql};
  PosModeService posMode;
  CartRepository cartRepo{store.storage()};
  StoredPosCartStore cart{cartRepo};

  Stack() { await(auth.login(QStringLiteral("owner@velto.test"), kOwnerPassword)); }
};

QString cachedEmail(StorageFixture& store) {
  const std::optional<QString> cached = await(store.storage().getCachedUser());
  return cached ? QJsonDocument::fromJson(cached->toUtf8()).object().value(QStringLiteral("email")).toString()
                : QString();
}

template <typename State>
bool settlesIn(const PosSessionBloc& bloc) {
  return waitUntil([&] { return std::holds_alternative<State>(bloc.state()); }, std::chrono::seconds(10));
}

}  // namespace

class PosRepoTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void init() {
    VELTO_REQUIRE_BACKEND();
    m_backend = std::make_unique<BackendLauncher>();
    QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
    m_backend->applyToEnvironment();
  }
  void cleanup() {
    m_backend.reset();
    BackendLauncher::clearEnvironment();
  }

  // Registration stores the listed device with the issued secret; a typed secret that activates the
  // device is kept; a refresh keeps it; offline the stored record comes back unchanged.
  void deviceSecretRule() {
    Stack s;
    const BillingDeviceModel registered = await(s.devices.registerDevice(1, QStringLiteral("Till 1"), false));
    QVERIFY(registered.secret && !registered.secret->isEmpty());
    QCOMPARE(registered.devicePrefix.isEmpty(), false);  // the listed record, not the fallback
    QCOMPARE(registered.status, QStringLiteral("PENDINGACK"));
    QCOMPARE(await(s.devices.getLocalDevice(1)), std::optional<BillingDeviceModel>(registered));

    // The record lost its secret (as after an activation elsewhere): the user types it in.
    await(s.devices.saveLocalDevice(1, registered.copyWithSecret(std::nullopt)));
    const BillingDeviceModel returned = await(s.devices.markDeviceReady(1, registered.deviceId, *registered.secret));
    QCOMPARE(returned.secret, std::nullopt);
    QCOMPARE(returned.status, QStringLiteral("ACTIVE"));
    const std::optional<BillingDeviceModel> stored = await(s.devices.getLocalDevice(1));
    QCOMPARE(stored->status, QStringLiteral("ACTIVE"));
    QCOMPARE(stored->secret, registered.secret);  // the secret that activated it is kept

    // A wrong secret is refused by the server and changes nothing here.
    bool refused = false;
    try {
      await(s.devices.markDeviceReady(1, registered.deviceId, QStringLiteral("typo")));
    } catch (const std::exception& error) {
      refused = QString::fromUtf8(error.what()).contains(QStringLiteral("Invalid device secret"));
    }
    QVERIFY(refused);
    QCOMPARE(await(s.devices.getLocalDevice(1)), stored);

    // Refresh: the server's view with the stored secret; unreachable: the stored record as it is.
    const std::optional<BillingDeviceModel> synced = await(s.devices.syncLocalDevice(1));
    QCOMPARE(synced->secret, registered.secret);
    m_backend->addFault(
        QJsonObject{{"endpoint", "billing"}, {"operation", "GetDeviceDetail"}, {"kind", "http502"}, {"always", true}});
    QCOMPARE(await(s.devices.syncLocalDevice(1)), synced);
    QCOMPARE(await(s.devices.syncLocalDevice(2)), std::nullopt);  // nothing stored: nothing asked

    // A damaged entry among the stored ones is skipped.
    s.store.entries.insert(QStringLiteral("billingDevice_7"), QStringLiteral("{\"id\": \"broken\""));
    QCOMPARE(await(s.devices.getAllLocalDevices()).size(), 1);
    // The secret never shows in a record's text form.
    QVERIFY(!synced->toString().contains(*registered.secret));
  }

  // The devices page's state holder ends every action with the refreshed device or the error.
  void devicesBlocActions() {
    Stack s;
    DevicesBloc bloc(s.devices);
    bloc.add(devices::FetchDevices{1});
    QVERIFY(waitUntil([&] { return bloc.state() == DevicesState{DevicesSuccess{}}; }));
    bloc.add(devices::RegisterDevice{1, QStringLiteral("Bar"), true});
    QVERIFY(waitUntil(
        [&] {
          const auto* ok = std::get_if<DevicesSuccess>(&bloc.state());
          return ok && ok->devices.size() == 1;
        },
        std::chrono::seconds(10)));
    const BillingDeviceModel device = std::get<DevicesSuccess>(bloc.state()).devices.first();
    QVERIFY(device.isOfflineBillingEnabled);
    bloc.add(devices::SuspendDevice{device.deviceId, 1});
    QVERIFY(waitUntil(
        [&] {
          const auto* ok = std::get_if<DevicesSuccess>(&bloc.state());
          return ok && ok->devices.size() == 1 && ok->devices.first().status == QStringLiteral("SUSPENDED");
        },
        std::chrono::seconds(10)));
    // Activating a suspended device fails with the server's sentence.
    bloc.add(devices::MarkDeviceReady{device.deviceId, *device.secret, 1});
    QVERIFY(waitUntil([&] { return bloc.state() == DevicesState{DevicesError{QStringLiteral("Device is suspended")}}; },
                      std::chrono::seconds(10)));
  }

  // The gate: a mart without a profile, then registration and activation for the restaurant.
  void deviceGate() {
    Stack s;
    DeviceRegistrationBloc bloc(s.devices, s.profiles, s.store.storage());
    using namespace device_registration;
    bloc.add(device_registration::RegisterDevice{QStringLiteral("Till"), false});
    QVERIFY(waitUntil(
        [&] { return bloc.state() == DeviceRegistrationState{Error{DeviceRegistrationBloc::kBranchMissing}}; }));
    bloc.add(CheckDeviceReadiness{1});
    QVERIFY(waitUntil([&] { return std::holds_alternative<RegistrationRequired>(bloc.state()); },
                      std::chrono::seconds(10)));
    bloc.add(device_registration::RegisterDevice{QStringLiteral(" Till "), false});
    QVERIFY(
        waitUntil([&] { return std::holds_alternative<ActivationPending>(bloc.state()); }, std::chrono::seconds(10)));
    const BillingDeviceModel pending = std::get<ActivationPending>(bloc.state()).device;
    QCOMPARE(pending.deviceName, QStringLiteral(" Till "));  // sent as typed
    QVERIFY(s.store.entries.contains(QStringLiteral("deviceRegisteredAt")));
    bloc.add(device_registration::MarkDeviceReady{pending});
    QVERIFY(waitUntil([&] { return std::holds_alternative<Ready>(bloc.state()); }, std::chrono::seconds(10)));
    QCOMPARE(await(s.devices.getLocalDevice(1))->secret, pending.secret);
    // Another branch without a record on a terminal that registered before.
    s.store.entries.remove(QStringLiteral("billingDevice_1"));
    bloc.add(CheckDeviceReadiness{1});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ReRegistrationRequired>(bloc.state()); },
                      std::chrono::seconds(10)));
  }

  // Staff log-in: who is let in, what is stored, and the refusals with their texts.
  void staffLogIn_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<std::optional<qint64>>("storedBranch");
    QTest::addColumn<QString>("refusal");  // empty: signed in
    QTest::newRow("cashier of the restaurant")
        << "cashier@velto.test" << kOwnerPassword << std::optional<qint64>(1) << "";
    QTest::newRow("mart-only member") << "martstaff@velto.test" << kOwnerPassword << std::optional<qint64>(1)
                                      << PosSessionBloc::kNoBranchPermission;
    QTest::newRow("no stored branch in POS mode")
        << "cashier@velto.test" << kOwnerPassword << std::optional<qint64>() << PosSessionBloc::kBranchCheckFailed;
    QTest::newRow("wrong password") << "cashier@velto.test"
                                    << "nope" << std::optional<qint64>(1) << "*";
  }
  void staffLogIn() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(std::optional<qint64>, storedBranch);
    QFETCH(QString, refusal);
    Stack s;
    if (storedBranch) {
      await(s.store.storage().saveSelectedBranch(*storedBranch));
    }
    await(s.store.storage().setPosModeActive(true));
    PosSessionBloc bloc(s.auth, s.graphql, s.posMode, s.store.storage(), &s.cart);
    bloc.add(CheckSession{});
    QVERIFY(settlesIn<StaffLoginRequired>(bloc));
    QCOMPARE(std::get<StaffLoginRequired>(bloc.state()).adminEmail, std::optional<QString>("o****r@velto.test"));
    QStringList failures;
    connect(&bloc, &BlocBase::stateChanged, this, [&] {
      if (const auto* failed = std::get_if<PosSessionStaffLoginFailed>(&bloc.state())) {
        failures << failed->error;
      }
    });
    bloc.add(LoginStaff{email, password});
    if (refusal.isEmpty()) {
      QVERIFY(settlesIn<PosSessionActive>(bloc));
      QCOMPARE(std::get<PosSessionActive>(bloc.state()).staffUser.email, email);
      QCOMPARE(s.posMode.currentStaff()->email, email);
      QCOMPARE(cachedEmail(s.store), email);
      QCOMPARE(s.store.entries.value(QStringLiteral("posAdminEmail")), QStringLiteral("owner@velto.test"));
      return;
    }
    QVERIFY(waitUntil([&] { return !failures.isEmpty() && std::holds_alternative<StaffLoginRequired>(bloc.state()); },
                      std::chrono::seconds(10)));
    if (refusal != QLatin1String("*")) {
      QCOMPARE(failures, QStringList{refusal});
    }
    QVERIFY(!s.store.entries.contains(QStringLiteral("accessToken")));
    QVERIFY(!s.store.entries.contains(QStringLiteral("refreshToken")));
    QCOMPARE(s.posMode.currentStaff(), std::nullopt);
    // The owner stays the one whose password ends POS mode; the mode stays on.
    QCOMPARE(s.store.entries.value(QStringLiteral("posAdminEmail")), QStringLiteral("owner@velto.test"));
    QCOMPARE(s.store.entries.value(QStringLiteral("isPosModeActive")), QStringLiteral("true"));
  }

  // A log-in whose user fetch fails never takes the cached owner as the staff member.
  void staleCachedUserIsNotTheStaffMember() {
    Stack s;
    QCOMPARE(cachedEmail(s.store), QStringLiteral("owner@velto.test"));
    m_backend->addFault(
        QJsonObject{{"endpoint", "main"}, {"operation", "GetMe"}, {"kind", "http500"}, {"always", true}});
    const AuthModel auth = await(s.auth.login(QStringLiteral("cashier@velto.test"), kOwnerPassword));
    QVERIFY(auth.accessToken);
    QCOMPARE(auth.user, std::nullopt);
    // Through the POS session the log-in is refused as invalid and nobody is signed in.
    await(s.store.storage().saveSelectedBranch(1));
    await(s.store.storage().setPosModeActive(true));
    await(s.auth.login(QStringLiteral("owner@velto.test"), kOwnerPassword));
    PosSessionBloc bloc(s.auth, s.graphql, s.posMode, s.store.storage(), &s.cart);
    QStringList failures;
    connect(&bloc, &BlocBase::stateChanged, this, [&] {
      if (const auto* failed = std::get_if<PosSessionStaffLoginFailed>(&bloc.state())) {
        failures << failed->error;
      }
    });
    bloc.add(LoginStaff{QStringLiteral("cashier@velto.test"), kOwnerPassword});
    QVERIFY(waitUntil([&] { return !failures.isEmpty(); }, std::chrono::seconds(10)));
    QCOMPARE(failures, QStringList{PosSessionBloc::kInvalidCredentials});
    QVERIFY(settlesIn<StaffLoginRequired>(bloc));
  }

  // Staff log-out keeps a cart with lines; the exit needs the owner's password.
  void logOutAndExit() {
    Stack s;
    await(s.store.storage().saveSelectedBranch(1));
    await(s.store.storage().setPosModeActive(true));
    PosSessionBloc bloc(s.auth, s.graphql, s.posMode, s.store.storage(), &s.cart);
    bloc.add(LoginStaff{QStringLiteral("waiter@velto.test"), kOwnerPassword});
    QVERIFY(settlesIn<PosSessionActive>(bloc));
    CartSnapshotModel unfinished;
    unfinished.items = {
        OrderItemModel{QStringLiteral("42"), 7, QStringLiteral("Momo"), QStringLiteral("Steamed"), 180, 1}};
    s.cart.setCurrent(unfinished.toJson());
    QVERIFY(s.cart.current());
    bloc.add(LogoutStaff{});
    QVERIFY(waitUntil(
        [&] {
          return bloc.state() == PosSessionState{StaffLoginRequired{true, QStringLiteral("o****r@velto.test")}};
        },
        std::chrono::seconds(10)));
    QVERIFY(s.store.entries.contains(QStringLiteral("pendingCartSnapshot")));
    // A log-out while nobody is signed in (a refused request of the last staff member ends their
    // session once more) leaves the session of the next log-in alone.
    await(s.auth.login(QStringLiteral("cashier@velto.test"), kOwnerPassword));
    const QString next = s.store.entries.value(QStringLiteral("accessToken"));
    QVERIFY(!next.isEmpty());
    bloc.add(LogoutStaff{});
    QVERIFY(!waitUntil([&] { return s.store.entries.value(QStringLiteral("accessToken")) != next; },
                       std::chrono::milliseconds(1500)));
    QVERIFY(std::holds_alternative<StaffLoginRequired>(bloc.state()));
    QCOMPARE(await(s.auth.getMe())->email, QStringLiteral("cashier@velto.test"));

    QStringList exitFailures;
    connect(&bloc, &BlocBase::stateChanged, this, [&] {
      if (const auto* failed = std::get_if<PosSessionExitFailed>(&bloc.state())) {
        exitFailures << failed->error;
      }
    });
    bloc.add(ExitPosMode{QStringLiteral("wrong")});
    QVERIFY(waitUntil([&] { return !exitFailures.isEmpty(); }, std::chrono::seconds(10)));
    QVERIFY(settlesIn<StaffLoginRequired>(bloc));
    QCOMPARE(s.store.entries.value(QStringLiteral("isPosModeActive")), QStringLiteral("true"));
    bloc.add(ExitPosMode{kOwnerPassword});
    QVERIFY(settlesIn<PosSessionNoSession>(bloc));
    QCOMPARE(s.store.entries.value(QStringLiteral("isPosModeActive")), QStringLiteral("false"));
    QVERIFY(!s.store.entries.contains(QStringLiteral("posAdminEmail")));
    QCOMPARE(cachedEmail(s.store), QStringLiteral("owner@velto.test"));
  }

 private:
  std::unique_ptr<BackendLauncher> m_backend;
};

VELTO_TEST_CLASS(PosRepoTest);
#include "pos_repo_test.moc"
