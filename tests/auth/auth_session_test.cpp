// Sign-in, start-up and sign-out against the stand-in backend.
#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/login_bloc/login_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/notification_repo/notification_repo.h"
#include "repositories/profile_repo/user_repo.h"
#include "support/auth_fixture.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

namespace {
const QString kOwner = QStringLiteral("owner@velto.test");
const QString kPassword = QStringLiteral("Velto@123");

// Everything the authentication state holder needs, over one set of services.
struct Session : test::AuthStack {
  QList<AuthState> authStates;

  Session() {
    QObject::connect(&authBloc, &BlocBase::stateChanged, [this] { authStates.append(authBloc.state()); });
  }
  // The state list goes before the stack: the sign-in work finishes while it is still there.
  ~Session() { test::settle(authBloc, branchBloc, profileBloc); }
  // Signing in starts the branch and profile loads; a test that goes on waits until both are in.
  bool signInLoadsDone() {
    return waitUntil([this] {
      const auto* branches = std::get_if<BranchLoaded>(&branchBloc.state());
      const auto* profile = std::get_if<ProfileLoaded>(&profileBloc.state());
      return branches && !branches->isRefreshing && profile && !profile->isRefreshing;
    });
  }
  bool hasSecure(const QString& key) const { return services.secure.entries.contains(key); }
};

BillingDeviceModel storedDevice(qint64 id, const QString& deviceId, qint64 branchId) {
  BillingDeviceModel device;
  device.id = id;
  device.deviceId = deviceId;
  device.deviceName = QStringLiteral("Counter %1").arg(id);
  device.deviceType = QStringLiteral("UNKNOWN");
  device.branchId = branchId;
  device.status = QStringLiteral("ACTIVE");
  device.createdAt = QStringLiteral("2026-12-14T06:00:00");
  device.secret = QStringLiteral("device-secret-%1").arg(id);
  return device;
}
}  // namespace

class AuthSessionTest : public QObject {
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
  void cleanup() { m_backend->reset(); }
  void cleanupTestCase() {
    m_backend.reset();
    test::BackendLauncher::clearEnvironment();
  }

  // A wrong password: the server's own sentence, nothing stored, the state holder never signed in.
  void wrongPasswordFailsWithServerSentenceAndStoresNothing() {
    Session session;
    LoginBloc login(session.authRepo);
    login.add(LoginButtonPressed{kOwner, QStringLiteral("wrong-password")});
    QVERIFY(waitUntil([&] { return std::holds_alternative<LoginFailure>(login.state()); }));
    QCOMPARE(std::get<LoginFailure>(login.state()).error, QStringLiteral("Invalid email or password"));
    QVERIFY(!session.hasSecure(StorageService::kAccessToken));
    QVERIFY(!session.hasSecure(StorageService::kRefreshToken));
    QVERIFY(!await(session.services.storage->getUserId()));
    QVERIFY(!await(session.services.storage->getCachedUser()));
    QVERIFY(std::holds_alternative<AuthInitial>(session.authBloc.state()));
  }

  // A server that does not answer: the time-out sentence after 30 s on the clock, nothing stored.
  void silentServerTimesOutWithoutHalfSession() {
    m_backend->addFault({{QStringLiteral("endpoint"), QStringLiteral("main")},
                         {QStringLiteral("operation"), QStringLiteral("Login")},
                         {QStringLiteral("delayMs"), 120000}});
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    Session session;
    LoginBloc login(session.authRepo);
    login.add(LoginButtonPressed{kOwner, kPassword});
    QVERIFY(std::holds_alternative<LoginLoading>(login.state()));
    // The request is on its way; nothing happens until the clock passes the limit.
    QVERIFY(waitUntil([&] { return test::journalOperations(*m_backend).contains(QStringLiteral("Login")); }));
    clock.advance(std::chrono::milliseconds(29000));
    QVERIFY(std::holds_alternative<LoginLoading>(login.state()));
    clock.advance(std::chrono::milliseconds(1500));
    QVERIFY(waitUntil([&] { return std::holds_alternative<LoginFailure>(login.state()); }));
    QCOMPARE(std::get<LoginFailure>(login.state()).error,
             QStringLiteral("Connection timed out. Please check your internet connection."));
    QVERIFY(!session.hasSecure(StorageService::kAccessToken));
    QVERIFY(!await(session.services.storage->getCachedUser()));
  }

  void loginStoresSessionAndAttachesUser() {
    Session session;
    const AuthModel auth = await(session.authRepo.login(kOwner, kPassword));
    QVERIFY(auth.accessToken && !auth.accessToken->isEmpty());
    QVERIFY(auth.user);
    QCOMPARE(auth.user->email, kOwner);
    QCOMPARE(session.services.secure.entries.value(StorageService::kAccessToken), *auth.accessToken);
    QCOMPARE(await(session.services.storage->getUserId()), std::optional<qint64>(auth.user->id));
    const auto cached = await(session.services.storage->getCachedUser());
    QVERIFY(cached);
    QCOMPARE(UserModel::fromJson(QJsonDocument::fromJson(cached->toUtf8()).object()), *auth.user);
    // The text form never shows a token.
    QVERIFY(!auth.toString().contains(*auth.accessToken));
    QVERIFY(!auth.toString().contains(*auth.refreshToken));
  }

  // Log-in accepted, but the user cannot be fetched: the cached user (if any) is attached.
  // When the user fetch fails, the cached user is attached only when it is the answer's own user: a
  // stale cached user (someone who signed in before on this terminal) never is.
  void loginWithFailingGetMeUsesCachedUser_data() {
    QTest::addColumn<qint64>("cachedId");
    QTest::addColumn<bool>("attached");
    QTest::newRow("the answer's user") << qint64(1) << true;
    QTest::newRow("someone else") << qint64(77) << false;
  }
  void loginWithFailingGetMeUsesCachedUser() {
    QFETCH(qint64, cachedId);
    QFETCH(bool, attached);
    Session session;
    UserModel cached{cachedId, QStringLiteral("Cached"), QStringLiteral("User"), QStringLiteral("c@velto.test"), {},
                     {}};
    await(session.services.storage->saveCachedUser(QString::fromUtf8(QJsonDocument(cached.toJson()).toJson())));
    m_backend->addFault({{QStringLiteral("operation"), QStringLiteral("GetMe")},
                         {QStringLiteral("kind"), QStringLiteral("graphqlError")}});
    const AuthModel auth = await(session.authRepo.login(kOwner, kPassword));
    QVERIFY(auth.accessToken);
    QCOMPARE(auth.userId, std::optional<qint64>(1));
    QCOMPARE(auth.user, attached ? std::optional<UserModel>(cached) : std::nullopt);
  }

  // The signed-in user's answer arrives after the session it was asked in has ended: it is handed to
  // the caller but not stored, neither on a signed-out terminal nor over the next person's record.
  void lateUserAnswerIsNotStoredForAnEndedSession_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("next");
    for (const char* operation : {"GetMe", "Me"}) {
      QTest::addRow("%s, signed out", operation) << QString::fromLatin1(operation) << QString();
      QTest::addRow("%s, another person signed in", operation)
          << QString::fromLatin1(operation) << QStringLiteral("manager@velto.test");
    }
  }
  void lateUserAnswerIsNotStoredForAnEndedSession() {
    QFETCH(QString, operation);
    QFETCH(QString, next);
    Session session;
    StorageService& storage = *session.services.storage;
    await(session.authRepo.login(kOwner, kPassword));
    m_backend->addFault(QJsonObject{
        {QStringLiteral("operation"), operation}, {QStringLiteral("hold"), true}, {QStringLiteral("failNext"), 1}});
    const qsizetype asked = test::journalOperations(*m_backend).count(operation);
    std::optional<qint64> answered;
    const auto late = test::start(
        [](AuthRepo* auth, UserRepo* profile, QString which, std::optional<qint64>* answered) -> QCoro::Task<> {
          if (which == QLatin1String("GetMe")) {
            const std::optional<UserModel> user = co_await auth->getMe();
            *answered = user ? std::optional<qint64>(user->id) : std::nullopt;
          } else {
            *answered = (co_await profile->getMe()).id;
          }
        }(&session.authRepo, &session.userRepo, operation, &answered));
    QVERIFY(waitUntil([&] { return test::journalOperations(*m_backend).count(operation) > asked; }));

    // Signed out on this terminal while the server did not hear of it (offline), so the held answer
    // is still the owner's.
    await(session.services.graphql->setToken(std::nullopt));
    std::optional<UserModel> nextUser;
    if (!next.isEmpty()) {
      nextUser = await(session.authRepo.login(next, kPassword)).user;
      QVERIFY(nextUser);
    }
    const std::optional<qint64> userIdBefore = await(storage.getUserId());
    const std::optional<QString> cachedBefore = await(storage.getCachedUser());
    QCOMPARE(m_backend->releaseHeld(), 1);
    QVERIFY(waitUntil([&] { return late->done; }));
    QVERIFY(!late->error);
    QCOMPARE(answered, std::optional<qint64>(1));  // the owner, as the server answered for the owner's session

    QCOMPARE(await(storage.getUserId()), userIdBefore);
    QCOMPARE(await(storage.getCachedUser()), cachedBefore);
    if (nextUser) {
      QCOMPARE(userIdBefore, std::optional<qint64>(nextUser->id));
    } else {
      QVERIFY(!userIdBefore);
      QVERIFY(!cachedBefore);
    }
  }

  // No stored token: 1750 ms of loading, then signed out, and no request at all.
  void startWithoutTokenSignsOutWithoutRequest() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    Session session;
    m_backend->clearJournal();
    session.authBloc.add(AppStarted{});
    QVERIFY(std::holds_alternative<AuthenticationLoading>(session.authBloc.state()));
    clock.advance(std::chrono::milliseconds(1700));
    QVERIFY(std::holds_alternative<AuthenticationLoading>(session.authBloc.state()));
    clock.advance(std::chrono::milliseconds(60));
    QVERIFY(waitUntil([&] { return std::holds_alternative<AuthenticationUnauthenticated>(session.authBloc.state()); }));
    QVERIFY(test::journalOperations(*m_backend).isEmpty());
  }

  // A stored session is restored as "PERSISTED" with the server's user, and branches and profile load.
  void startWithStoredSessionRestoresIt() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    Session session;
    await(session.authRepo.login(kOwner, kPassword));
    session.authBloc.add(AppStarted{});
    clock.advance(std::chrono::milliseconds(1750));
    QVERIFY(waitUntil([&] { return std::holds_alternative<AuthenticationAuthenticated>(session.authBloc.state()); }));
    const AuthModel data = std::get<AuthenticationAuthenticated>(session.authBloc.state()).authData;
    QCOMPARE(data.accessToken, std::optional<QString>(kPersistedSessionMarker));
    QVERIFY(data.user);
    QCOMPARE(data.user->email, kOwner);
    QVERIFY(!data.refreshToken);
    // Branch list: a 300 ms wait after the loading state.
    QVERIFY(waitUntil([&] { return std::holds_alternative<BranchLoading>(session.branchBloc.state()); }));
    clock.advance(std::chrono::milliseconds(300));
    QVERIFY(waitUntil([&] { return std::holds_alternative<BranchLoaded>(session.branchBloc.state()); }));
    QCOMPARE(std::get<BranchLoaded>(session.branchBloc.state()).branches.size(), 2);
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProfileLoaded>(session.profileBloc.state()); }));
  }

  // A stored token that is the token of an unfinished password reset (the application quit on the
  // new-password page) is removed at the next start, never restored; a reset mark left beside a
  // later sign-in's own token goes and the session stays.
  void startDropsALeftoverResetToken_data() {
    QTest::addColumn<bool>("markIsStoredToken");
    QTest::newRow("the stored token is the reset token") << true;
    QTest::newRow("a sign-in replaced it") << false;
  }
  void startDropsALeftoverResetToken() {
    QFETCH(bool, markIsStoredToken);
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    Session session;
    const AuthModel auth = await(session.authRepo.login(kOwner, kPassword));
    session.services.secure.entries.insert(
        StorageService::kPasswordResetToken,
        markIsStoredToken ? *auth.accessToken : QStringLiteral("an-earlier-reset-token"));
    m_backend->clearJournal();
    session.authBloc.add(AppStarted{});
    clock.advance(std::chrono::milliseconds(1750));
    if (markIsStoredToken) {
      QVERIFY(
          waitUntil([&] { return std::holds_alternative<AuthenticationUnauthenticated>(session.authBloc.state()); }));
      QVERIFY(!session.hasSecure(StorageService::kAccessToken));
      QVERIFY(!test::journalOperations(*m_backend).contains(QStringLiteral("GetMe")));
    } else {
      QVERIFY(waitUntil([&] { return std::holds_alternative<AuthenticationAuthenticated>(session.authBloc.state()); }));
      QCOMPARE(session.services.secure.entries.value(StorageService::kAccessToken), *auth.accessToken);
    }
    QVERIFY(!session.hasSecure(StorageService::kPasswordResetToken));
  }

  // A stored token whose session is gone and cannot be renewed: signed out.
  void startWithExpiredSessionSignsOut() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    Session session;
    const AuthModel auth = await(session.authRepo.login(kOwner, kPassword));
    m_backend->expireUserTokens(kOwner);
    session.services.secure.entries.insert(StorageService::kRefreshToken, QStringLiteral("no-longer-valid"));
    session.authBloc.add(AppStarted{});
    clock.advance(std::chrono::milliseconds(1750));
    QVERIFY(waitUntil([&] { return std::holds_alternative<AuthenticationUnauthenticated>(session.authBloc.state()); }));
    QVERIFY(!session.hasSecure(StorageService::kAccessToken));
    Q_UNUSED(auth);
  }

  // Sign-out suspends every stored device (a failing one does not stop the rest), logs out at the
  // server, and removes every stored session entry.
  void signOutSuspendsDevicesAndClearsEverySessionEntry() {
    Session session;
    const AuthModel auth = await(session.authRepo.login(kOwner, kPassword));
    // One device registered at the server for branch 1, one the server does not know.
    const QString registerDocument = QStringLiteral(
        "mutation RegisterDevice($input: RegisterDeviceInput!) { registerDevice(input: $input) { id deviceId "
        "secret name branchId isOfflineBillingEnabled } }");
    const auto registered = await(session.services.graphql->mutate(
        registerDocument,
        QJsonObject{{QStringLiteral("input"), QJsonObject{{QStringLiteral("branchId"), 1},
                                                          {QStringLiteral("deviceName"), QStringLiteral("Till")},
                                                          {QStringLiteral("isOfflineBillingEnabled"), false}}}},
        true));
    QVERIFY(registered);
    const QJsonObject device = registered->value(QStringLiteral("registerDevice")).toObject();
    await(session.deviceRepo.saveLocalDevice(2, storedDevice(999, QStringLiteral("unknown-device"), 2)));
    await(session.deviceRepo.saveLocalDevice(1, storedDevice(device.value(QStringLiteral("id")).toInt(),
                                                             device.value(QStringLiteral("deviceId")).toString(), 1)));
    await(session.services.storage->saveDeviceRegisteredAt(QStringLiteral("2026-12-14T06:00:00.000")));
    await(session.services.storage->saveSelectedBranch(1));
    await(session.services.storage->saveCachedBranch(QStringLiteral("{\"id\":1}")));
    session.authBloc.add(UserLoggedIn{auth});
    QVERIFY(session.signInLoadsDone());
    m_backend->clearJournal();

    session.authBloc.add(UserLoggedOut{});
    QVERIFY(waitUntil([&] { return std::holds_alternative<AuthenticationUnauthenticated>(session.authBloc.state()); }));

    // Suspensions run before the server log-out.
    QCOMPARE(test::journalOperations(*m_backend, QStringLiteral("billing")),
             (QStringList{QStringLiteral("SuspendDevice"), QStringLiteral("SuspendDevice")}));
    QCOMPARE(test::journalOperations(*m_backend, QStringLiteral("main")), QStringList{QStringLiteral("Logout")});
    const QJsonObject serverDevice =
        m_backend->control("GET", QStringLiteral("/records/billingDevices/%1").arg(device.value("id").toInt()));
    QCOMPARE(serverDevice.value(QStringLiteral("status")).toString().toLower(), QStringLiteral("suspended"));

    for (const QString& key : session.services.secure.entries.keys()) {
      QVERIFY2(!key.startsWith(StorageService::kBillingDevicePrefix), qPrintable(key));
    }
    QVERIFY(!session.hasSecure(StorageService::kDeviceRegisteredAt));
    QVERIFY(!session.hasSecure(StorageService::kAccessToken));
    QVERIFY(!session.hasSecure(StorageService::kRefreshToken));
    QVERIFY(!await(session.services.storage->getUserId()));
    QVERIFY(!await(session.services.storage->getCachedUser()));
    QVERIFY(!await(session.services.storage->getSelectedBranch()));
    QVERIFY(!await(session.services.storage->getCachedBranch()));
    QVERIFY(waitUntil([&] { return std::holds_alternative<ProfileInitial>(session.profileBloc.state()); }));
    QVERIFY(waitUntil([&] { return std::holds_alternative<BranchInitial>(session.branchBloc.state()); }));
  }

  // Sign-out whose device read fails: an error, then the previous state; the session stays.
  void signOutFailureKeepsSession() {
    Session session;
    const AuthModel auth = await(session.authRepo.login(kOwner, kPassword));
    session.authBloc.add(UserLoggedIn{auth});
    QVERIFY(session.signInLoadsDone());
    session.authStates.clear();
    session.services.secure.channel().failNext(QStringLiteral("readAll"), 1);
    m_backend->clearJournal();
    session.authBloc.add(UserLoggedOut{});
    QVERIFY(waitUntil([&] { return session.authStates.size() >= 3; }));
    QVERIFY(std::holds_alternative<AuthenticationLoading>(session.authStates.at(0)));
    // A storage plugin's failure is technical: the user reads the sign-out sentence.
    QCOMPARE(std::get<AuthenticationError>(session.authStates.at(1)).message, AuthBloc::kSignOutFailed);
    QCOMPARE(session.authStates.at(2), AuthState(AuthenticationAuthenticated{auth}));
    QVERIFY(session.hasSecure(StorageService::kAccessToken));
    QVERIFY(!test::journalOperations(*m_backend).contains(QStringLiteral("Logout")));
  }

  // Sign-out while the servers cannot be reached still clears the local session.
  void signOutOfflineStillClears() {
    Session session;
    const AuthModel auth = await(session.authRepo.login(kOwner, kPassword));
    await(session.deviceRepo.saveLocalDevice(1, storedDevice(5, QStringLiteral("dev-5"), 1)));
    session.authBloc.add(UserLoggedIn{auth});
    QVERIFY(session.signInLoadsDone());
    m_backend->addFault({{QStringLiteral("endpoint"), QStringLiteral("main")},
                         {QStringLiteral("kind"), QStringLiteral("http502")},
                         {QStringLiteral("always"), true}});
    m_backend->addFault({{QStringLiteral("endpoint"), QStringLiteral("billing")},
                         {QStringLiteral("kind"), QStringLiteral("http502")},
                         {QStringLiteral("always"), true}});
    session.authBloc.add(UserLoggedOut{});
    QVERIFY(waitUntil([&] { return std::holds_alternative<AuthenticationUnauthenticated>(session.authBloc.state()); }));
    QVERIFY(!session.hasSecure(StorageService::kAccessToken));
    QVERIFY(!session.hasSecure(QStringLiteral("billingDevice_1")));
  }
};

VELTO_TEST_CLASS(AuthSessionTest);
#include "auth_session_test.moc"
