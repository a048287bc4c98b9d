/*
 * Drives ProfileBloc with events against a scripted repository and checks the exact states it
 * emits for success, failure, a fault and a reset. A Scene ties the services, the fake repository
 * and the bloc together and records the bloc's state at each stateChanged signal. The usual path
 * loads a profile, which also empties that record, then sets the wanted outcome on the repository,
 * adds an event and waits in the event loop, because answers come 1 ms later.
 */
#include "blocs/profile_bloc/profile_bloc.h"
#include "core/utils/app_exception.h"
#include "core/utils/detach.h"
#include "repositories/profile_repo/user_repo.h"
#include "support/auth_fixture.h"
#include "support/await.h"
#include "support/test_registry.h"

#include <qcoro/qcorotimer.h>
#include <QTest>

using namespace velto;
using velto::test::waitUntil;

namespace {

// Only the id and the first name vary, so a held user and a changed one with the same id differ in
// nothing but the first name.
UserModel person(qint64 id, const QString& first) {
  UserModel user;
  user.id = id;
  user.firstName = first;
  user.lastName = QStringLiteral("Shrestha");
  user.email = QStringLiteral("owner@velto.test");
  return user;
}

// Something thrown that is no failure of any layer: a programming fault.
struct Fault {};

// Answers every profile change with `next`, or fails with `failure` when it is set, or throws a
// Fault when `fault` is set.
class FakeUserRepo : public UserRepo {
 public:
  using UserRepo::UserRepo;
  // No change writes to this user: when a test sees Bina, she came from the change's own answer
  // and not from a second getMe.
  UserModel current = person(1, QStringLiteral("Asha"));
  UserModel next = person(1, QStringLiteral("Bina"));
  // Read at the moment of a call and passed on by value, so set it before the request is made.
  // getMe ignores both this and `fault`, which lets a profile load in any case.
  std::optional<QString> failure;
  bool fault = false;
  QStringList calls;

  QCoro::Task<UserModel> getMe() override { return answer(QStringLiteral("getMe"), current); }
  QCoro::Task<UserModel> updateProfile(QString firstName, QString, qint64 userId) override {
    // Logged with the id as well, for example "updateProfile Bina 1".
    return answer(QStringLiteral("updateProfile %1 %2").arg(firstName).arg(userId), next);
  }
  QCoro::Task<> updatePassword(QString, QString, QString) override {
    calls << QStringLiteral("updatePassword");
    // Carries no user, so after a password change the bloc can show only the one it already holds.
    return passwordAnswer(failure);
  }
  QCoro::Task<UserModel> uploadProfileImage(QString filePath) override {
    return answer(QStringLiteral("upload ") + filePath, next);
  }
  QCoro::Task<UserModel> removeUserImage() override { return answer(QStringLiteral("remove"), next); }

 private:
  // Not a coroutine itself: it logs the call and picks the outcome at once, and only the answer is
  // delayed.
  QCoro::Task<UserModel> answer(QString call, UserModel user) {
    calls << call;
    const bool change = call != QLatin1String("getMe");
    return userAnswer(user, change ? failure : std::nullopt, change && fault);
  }
  // Static and with parameters by value, so the suspended coroutine owns its data and does not
  // reach back into the repository. A fault wins over a failure when both are set.
  static QCoro::Task<UserModel> userAnswer(UserModel user, std::optional<QString> failure, bool fault) {
    // Suspends so that the answer arrives in a later turn of the event loop; this leaves room for
    // a reset between request and answer.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (fault) {
      throw Fault{};
    }
    if (failure) {
      throw AppException(*failure);
    }
    co_return user;
  }
  static QCoro::Task<> passwordAnswer(std::optional<QString> failure) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (failure) {
      throw AppException(*failure);
    }
  }
};

}  // namespace

class ProfileBlocTest : public QObject {
  Q_OBJECT

  struct Scene {
    // Order matters: the repository is built from the services and the bloc from the repository,
    // and destruction runs the other way round.
    test::AuthServices services;
    FakeUserRepo repo{*services.graphql, *services.storage};
    ProfileBloc bloc{repo};
    QList<ProfileState> states;
    Scene() {
      QObject::connect(&bloc, &BlocBase::stateChanged, [this] { states.append(bloc.state()); });
    }
    // Returns false when the profile does not load in time. The record is emptied after the wait,
    // so expected lists begin with the first state of the change itself.
    bool loadProfile() {
      bloc.add(FetchProfile{});
      const bool loaded = waitUntil([this] { return std::holds_alternative<ProfileLoaded>(bloc.state()); });
      states.clear();
      return loaded;
    }
  };

 private Q_SLOTS:
  // Each change of a loaded profile: what it shows while running, its success and its failure.
  void changes_data() {
    // Selects the event in changes(): 0 is the name, 1 the password, 2 the upload and 3 the
    // removal.
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QList<ProfileState>>("expected");
    const UserModel held = person(1, QStringLiteral("Asha"));
    const UserModel next = person(1, QStringLiteral("Bina"));
    // Must stay the same text as the failure set in changes(), since ProfileError is compared with
    // it.
    const QString refused = QStringLiteral("Refused by the server");
    QTest::newRow("name") << 0 << false
                          << QList<ProfileState>{ProfileLoading{}, ProfileUpdateSuccess{ProfileBloc::kProfileUpdated},
                                                 ProfileLoaded{next, false}};
    QTest::newRow("name fails") << 0 << true
                                << QList<ProfileState>{ProfileLoading{}, ProfileError{refused},
                                                       ProfileLoaded{held, false}};
    QTest::newRow("password keeps the user")
        << 1 << false
        << QList<ProfileState>{ProfileLoading{}, ProfileUpdateSuccess{ProfileBloc::kPasswordChanged},
                               ProfileLoaded{held, false}};
    QTest::newRow("password fails") << 1 << true
                                    << QList<ProfileState>{ProfileLoading{}, ProfileError{refused},
                                                           ProfileLoaded{held, false}};
    // Unlike the name and the password, a finished upload has no ProfileUpdateSuccess before the
    // new user.
    QTest::newRow("upload") << 2 << false << QList<ProfileState>{ProfileLoading{}, ProfileLoaded{next, false}};
    QTest::newRow("upload fails") << 2 << true
                                  << QList<ProfileState>{ProfileLoading{}, ProfileError{refused},
                                                         ProfileLoaded{held, false}};
    // The held user stays in view with the flag true instead of giving way to ProfileLoading; the
    // flag is false again once the removal ends, either way.
    QTest::newRow("remove refreshes in place")
        << 3 << false << QList<ProfileState>{ProfileLoaded{held, true}, ProfileLoaded{next, false}};
    QTest::newRow("remove fails") << 3 << true
                                  << QList<ProfileState>{ProfileLoaded{held, true}, ProfileError{refused},
                                                         ProfileLoaded{held, false}};
  }
  void changes() {
    QFETCH(int, change);
    QFETCH(bool, fails);
    QFETCH(QList<ProfileState>, expected);
    Scene scene;
    QVERIFY(scene.loadProfile());
    if (fails) {
      scene.repo.failure = QStringLiteral("Refused by the server");
    }
    switch (change) {
      case 0:
        scene.bloc.add(UpdateProfile{QStringLiteral("Bina"), QStringLiteral("Shrestha"), {}, {}});
        break;
      case 1:
        scene.bloc.add(UpdatePassword{QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new")});
        break;
      case 2:
        scene.bloc.add(UploadProfileImage{QStringLiteral("/tmp/face.jpg")});
        break;
      default:
        scene.bloc.add(RemoveProfileImage{});
        break;
    }
    // Waiting with >= lets a surplus state through to the comparison, which then prints the
    // difference.
    QVERIFY(waitUntil([&] { return scene.states.size() >= expected.size(); }));
    QCOMPARE(scene.states, expected);
  }

  // A programming fault is no failure to word for the user: it reaches the unhandled-error reporter
  // with the holder's name, and no error state is shown for it.
  void faultIsReportedNotWorded() {
    QStringList reported;
    setUnhandledErrorReporter(
        [&reported](const QString& description, const QString& context) { reported << context + u'|' + description; });
    Scene scene;
    QVERIFY(scene.loadProfile());
    scene.repo.fault = true;
    scene.bloc.add(UpdateProfile{QStringLiteral("Bina"), QStringLiteral("Shrestha"), {}, {}});
    const bool arrived = waitUntil([&] { return !reported.isEmpty(); });
    // Taken out before the checks below, because a failing check returns from the function and the
    // reporter refers to the local list.
    setUnhandledErrorReporter({});
    QVERIFY(arrived);
    QCOMPARE(reported.size(), 1);
    // Entries read "context|description". Fault carries no message and derives from no exception
    // class, hence "unknown error".
    QVERIFY2(reported.first().contains(QLatin1String("ProfileBloc")) &&
                 reported.first().endsWith(QLatin1String("|unknown error")),
             qPrintable(reported.first()));
    QCOMPARE(scene.states, QList<ProfileState>{ProfileLoading{}});
  }

  // Without a loaded profile a change does nothing; a reset during a change drops its answer.
  void changeNeedsProfileAndResetWins() {
    Scene scene;
    scene.bloc.add(UpdateProfile{QStringLiteral("Bina"), QStringLiteral("Shrestha"), {}, {}});
    // Twenty times the fake's 1 ms delay, so an answer to a wrongly sent request would have
    // arrived by now.
    QTest::qWait(20);
    QVERIFY(scene.states.isEmpty());
    QVERIFY(scene.repo.calls.isEmpty());

    QVERIFY(scene.loadProfile());
    scene.bloc.add(UploadProfileImage{QStringLiteral("/tmp/face.jpg")});
    // Added in the same turn as the upload, before its answer can come; a late ProfileLoaded after
    // ProfileInitial would fail the comparison.
    scene.bloc.add(ResetProfile{});
    QTest::qWait(20);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(scene.states, (QList<ProfileState>{ProfileLoading{}, ProfileInitial{}}));
  }
};

VELTO_TEST_CLASS(ProfileBlocTest);
#include "profile_bloc_test.moc"
