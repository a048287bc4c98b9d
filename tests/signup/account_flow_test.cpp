// The sign-up and password-reset state holders against the stand-in, and against a repository
// that answers what the stand-in never does.
#include "blocs/login_bloc/login_bloc.h"
#include "blocs/reset_password_bloc/reset_password_bloc.h"
#include "blocs/signup_bloc/signup_bloc.h"
#include "core/utils/app_exception.h"
#include "repositories/auth_repo/auth_repo.h"
#include "support/auth_fixture.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

// QCOMPARE cannot print the states (their toString gives a QString): these print both sides.
#define COMPARE_STATE(actual, expected)                                                               \
  do {                                                                                                \
    const auto& velto_actual = (actual);                                                              \
    const auto& velto_expected = (expected);                                                          \
    QVERIFY2(velto_actual == velto_expected,                                                          \
             qPrintable(toString(velto_actual) + QStringLiteral(" != ") + toString(velto_expected))); \
  } while (false)

// Joins the text forms of the states with ", " so that a failed COMPARE_STATES shows both whole
// sequences; an empty list gives an empty text.
template <typename S>
QString listText(const QList<S>& states) {
  QStringList texts;
  for (const S& state : states) {
    texts.append(toString(state));
  }
  return texts.join(QStringLiteral(", "));
}

// The list form of COMPARE_STATE. An expected list written with braces must stand in its own
// parentheses, because the preprocessor splits macro arguments at commas inside braces. As
// QVERIFY2 returns from the enclosing function on failure, this can be used only where a plain
// return is allowed.
#define COMPARE_STATES(actual, expected)                                                              \
  do {                                                                                                \
    const auto& velto_actual = (actual);                                                              \
    const auto velto_expected = (expected);                                                           \
    QVERIFY2(velto_actual == velto_expected,                                                          \
             qPrintable(listText(velto_actual) + QStringLiteral(" != ") + listText(velto_expected))); \
  } while (false)

namespace {
// An account the backend already has after a reset: the refused sign-up needs the address to be
// taken, the password resets need it to be known.
const QString kFlowOwner = QStringLiteral("owner@velto.test");

// Every state a holder goes through, in order.
template <typename B>
struct Recorder {
  // Tests clear this before adding an event, so that index 0 is the first state that event caused.
  QList<typename B::StateType> states;
  // The state held before the connection is not recorded, as only changes raise the signal. The
  // lambda keeps this recorder's address, so the recorder must not be copied or moved, and no
  // state may change once it is gone. In the tests it is declared after its holder and used in the
  // same scope.
  explicit Recorder(B& bloc) {
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [this, &bloc] { states.append(bloc.state()); });
  }
};

// A repository whose answers the test sets; nothing goes to a server.
class ScriptedAuthRepo : public AuthRepo {
 public:
  using AuthRepo::AuthRepo;
  std::optional<AuthModel> answer;  // none: the operation fails with `failure`
  // The text of the thrown AppException. In oddAnswers a sign-up that fails with it ends as
  // SignupBloc::kFallback.
  QString failure = AuthRepo::kSignupInvalidData;
  // Counts the four overridden operations together, including those that fail, since it is raised
  // before the answer is looked at.
  int calls = 0;

  // The four overrides ignore their arguments and share one answer, so a test sets `answer` just
  // before the event it is meant for. Operations not overridden here still run AuthRepo's own
  // code.
  QCoro::Task<AuthModel> signup(QString, QString, QString, QString, QString) override { return next(); }
  QCoro::Task<AuthModel> verifyEmail(qint64, qint64) override { return next(); }
  QCoro::Task<AuthModel> resendVerificationEmail(qint64) override { return next(); }
  QCoro::Task<AuthModel> forgotCredentials(QString) override { return next(); }

 private:
  // Being a coroutine, it keeps the exception in its task and raises it where the task is awaited,
  // as a failed request would, rather than at the call.
  QCoro::Task<AuthModel> next() {
    ++calls;
    if (!answer) {
      throw AppException(failure);
    }
    // Hands out a copy, so the same answer serves repeated calls until the test changes or resets
    // it.
    co_return *answer;
  }
};

// Builds the answer to a request for a code. What is left out stays empty in the model, which is
// how the tests make an answer without an id or without times.
AuthModel codeAnswer(std::optional<qint64> id, std::optional<QString> expiresAt = std::nullopt,
                     std::optional<QString> resendAt = std::nullopt) {
  AuthModel model;
  model.id = id;
  model.expiresAt = std::move(expiresAt);
  model.resendAvailableAt = std::move(resendAt);
  return model;
}
}  // namespace

// The tests share one backend process but build their own services, repository and holder, so
// stored tokens do not pass from one test to the next. What the backend itself remembers is dealt
// with by init().
class AccountFlowTest : public QObject {
  Q_OBJECT
  std::unique_ptr<test::BackendLauncher> m_backend;

 private Q_SLOTS:
  // Qt Test calls this once before the first test; a failed check here keeps the tests from
  // running at all.
  void initTestCase() {
    VELTO_REQUIRE_BACKEND();
    m_backend = std::make_unique<test::BackendLauncher>();
    QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
    m_backend->applyToEnvironment();
  }
  // Qt Test calls this before each test function, and for data-driven tests before each row. The
  // delay of 0 seconds lets a test ask for a new code straight after the first one instead of
  // waiting.
  void init() {
    m_backend->reset();
    m_backend->setSettings({{QStringLiteral("otpResendDelaySeconds"), 0}});
  }
  void cleanupTestCase() {
    // This resets the pointer and so destroys the launcher, unlike `m_backend->reset()` in init(),
    // which calls the launcher's own method.
    m_backend.reset();
    test::BackendLauncher::clearEnvironment();
  }

  // The `value` column counts only in rows marked valid; the 0 in the others is a filler that is
  // not compared.
  void readsTheCodeAsAnInteger_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "123456" << qint64(123456) << true;
    // The text becomes a number, so leading zeros are lost: "012345" and "12345" both read as
    // 12345.
    QTest::newRow("leading zero") << "012345" << qint64(12345) << true;
    QTest::newRow("minus") << "-42" << qint64(-42) << true;
    QTest::newRow("letter") << "12a456" << qint64(0) << false;
    // Blanks are not trimmed: one in front is enough to refuse an otherwise good code.
    QTest::newRow("blank") << " 123456" << qint64(0) << false;
    // These 24 digits are beyond the largest qint64, which has 19. The result must be no value,
    // not a cut-off or wrapped number.
    QTest::newRow("too long for an integer") << "123456789012345678901234" << qint64(0) << false;
  }
  void readsTheCodeAsAnInteger() {
    QFETCH(QString, typed);
    QFETCH(qint64, value);
    QFETCH(bool, valid);
    const std::optional<qint64> read = SignupBloc::parseOtp(typed);
    // Presence is compared first, and a mismatch returns here, so the dereference below never
    // meets an empty optional.
    QCOMPARE(read.has_value(), valid);
    if (valid) {
      QCOMPARE(*read, value);
    }
  }

  // Sign up, a wrong code, a code with a letter (never sent), a new code, then the right one: the
  // session is stored and the user attached.
  void signsUpAndVerifies() {
    // Declaration order matters: the repository is built on the services and the holder on the
    // repository, so they must be destroyed in reverse.
    test::AuthServices services;
    AuthRepo repo(*services.graphql, *services.storage);
    SignupBloc bloc(repo);
    Recorder<SignupBloc> seen(bloc);
    const QString email = QStringLiteral("new.owner@velto.test");

    bloc.add(SignupButtonPressed{QStringLiteral("New"), QStringLiteral("Owner"), email, QStringLiteral("secret1"),
                                 QStringLiteral("secret1")});
    QVERIFY(waitUntil([&] { return std::holds_alternative<SignupSuccess>(bloc.state()); }));
    QVERIFY(std::holds_alternative<SignupLoading>(seen.states.first()));
    const AuthModel sent = std::get<SignupSuccess>(bloc.state()).authModel;
    QVERIFY(sent.id && sent.expiresAt && sent.resendAvailableAt);
    // Signing up alone stores no session; the access token arrives with the verification at the
    // end.
    QVERIFY(!services.secure.entries.contains(StorageService::kAccessToken));

    seen.states.clear();
    bloc.add(VerifyEmailPressed{*sent.id, QStringLiteral("000000")});
    // A failure is followed at once by the initial state, so waiting for a failure in bloc.state()
    // could miss it. Counting the recorded states (loading, failure, initial) does not.
    QVERIFY(waitUntil([&] { return seen.states.size() == 3; }));
    COMPARE_STATE(seen.states[1], SignupState(SignupFailure{QStringLiteral("Invalid verification code")}));
    COMPARE_STATE(seen.states[2], SignupState(SignupInitial{}));

    // The wrong code above was a real verification request. Without clearing the journal, its
    // entry could make the check below fail although nothing new was sent.
    m_backend->clearJournal();
    seen.states.clear();
    bloc.add(VerifyEmailPressed{*sent.id, QStringLiteral("12a456")});
    // No wait is needed: the format is checked before any request, so all three states are
    // recorded by the time add() returns.
    COMPARE_STATES(seen.states, (QList<SignupState>{SignupLoading{}, SignupFailure{SignupBloc::kInvalidOtpFormat},
                                                    SignupInitial{}}));
    QVERIFY(!test::journalOperations(*m_backend).contains(QStringLiteral("VerifyEmailAndAutoLogin")));

    seen.states.clear();
    bloc.add(ResendVerificationPressed{*sent.id});
    QVERIFY(waitUntil([&] { return seen.states.size() == 3; }));
    const auto resent = std::get<SignupResendSuccess>(seen.states[1]);
    // A resend opens a new request with its own id, so from here on the code must be sent with
    // `resent.id` and no longer with the first one.
    QVERIFY(resent.id != *sent.id);
    QVERIFY(!resent.expiresAt.isEmpty() && !resent.resendAvailableAt.isEmpty());
    COMPARE_STATE(seen.states[2], SignupState(SignupInitial{}));

    const QJsonObject code = m_backend->otp(email, QStringLiteral("signup"));
    // Makes sure that the code read from the backend belongs to the resent request before it is
    // used with that id.
    QCOMPARE(code.value(QStringLiteral("id")).toInteger(), resent.id);
    // The backend gives the code as a number, so leading zeros are missing from this text;
    // parseOtp reads the same value either way.
    bloc.add(VerifyEmailPressed{resent.id, QString::number(code.value(QStringLiteral("code")).toInteger())});
    QVERIFY(waitUntil([&] { return std::holds_alternative<VerificationSuccess>(bloc.state()); }));
    const auto verified = std::get<VerificationSuccess>(bloc.state());
    QCOMPARE(verified.message, QStringLiteral("Email verified successfully"));
    QVERIFY(verified.authModel.user);
    QCOMPARE(verified.authModel.user->email, email);
    // The token kept in secure storage must be the very one in the answer, not merely some token.
    QCOMPARE(services.secure.entries.value(StorageService::kAccessToken), *verified.authModel.accessToken);
    QVERIFY(services.secure.entries.contains(StorageService::kRefreshToken));
  }

  // A refused sign-up shows the server's sentence and goes back to the start.
  void refusedSignupShowsServerSentence() {
    test::AuthServices services;
    AuthRepo repo(*services.graphql, *services.storage);
    SignupBloc bloc(repo);
    Recorder<SignupBloc> seen(bloc);
    bloc.add(SignupButtonPressed{QStringLiteral("Demo"), QStringLiteral("Owner"), kFlowOwner, QStringLiteral("secret1"),
                                 QStringLiteral("secret1")});
    QVERIFY(waitUntil([&] { return seen.states.size() == 3; }));
    COMPARE_STATE(seen.states[1],
                  SignupState(SignupFailure{QStringLiteral("An account with this email already exists")}));
    COMPARE_STATE(bloc.state(), SignupState(SignupInitial{}));
  }

  // Answers the stand-in never gives: a verification without a token signs nobody in, a resend
  // without an id keeps the old one, an answer without its object reads as the fallback.
  void oddAnswers() {
    test::AuthServices services;
    ScriptedAuthRepo repo(*services.graphql, *services.storage);
    SignupBloc bloc(repo);
    Recorder<SignupBloc> seen(bloc);

    // It has a user id but no access token: the id alone must not count as a verified session.
    AuthModel noToken;
    noToken.userId = 9;
    repo.answer = noToken;
    bloc.add(VerifyEmailPressed{4, QStringLiteral("123456")});
    QVERIFY(waitUntil([&] { return std::holds_alternative<SignupInitial>(bloc.state()); }));
    COMPARE_STATES(seen.states,
                   (QList<SignupState>{SignupLoading{}, SignupFailure{SignupBloc::kFallback}, SignupInitial{}}));

    seen.states.clear();
    repo.answer = codeAnswer(std::nullopt, QStringLiteral("2026-12-14T06:05:00Z"));
    bloc.add(ResendVerificationPressed{4});
    QVERIFY(waitUntil([&] { return std::holds_alternative<SignupInitial>(bloc.state()); }));
    // The id 4 comes from the event, as the answer had none, and the missing resend time turns
    // into an empty text.
    COMPARE_STATE(seen.states[1],
                  SignupState(SignupResendSuccess{4, QStringLiteral("2026-12-14T06:05:00Z"), QString()}));

    seen.states.clear();
    // With no answer set, the next call throws `failure`.
    repo.answer.reset();
    repo.failure = AuthRepo::kSignupInvalidData;
    bloc.add(SignupButtonPressed{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a@velto.test"),
                                 QStringLiteral("secret1"), QStringLiteral("secret1")});
    QVERIFY(waitUntil([&] { return seen.states.size() == 3; }));
    COMPARE_STATE(seen.states[1], SignupState(SignupFailure{SignupBloc::kFallback}));

    // A second sign-up after a success runs the whole request again.
    repo.answer = codeAnswer(11);
    bloc.add(SignupButtonPressed{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a@velto.test"),
                                 QStringLiteral("secret1"), QStringLiteral("secret1")});
    QVERIFY(waitUntil([&] { return std::holds_alternative<SignupSuccess>(bloc.state()); }));
    // Four calls so far: the verification, the resend, the failed sign-up and the successful one.
    // The repeat below must make it exactly five.
    const int before = repo.calls;
    seen.states.clear();
    bloc.add(SignupButtonPressed{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a@velto.test"),
                                 QStringLiteral("secret1"), QStringLiteral("secret1")});
    // Two states, not three: a success stays in place, while a failure goes back to the initial
    // state. The equal second success is still announced because loading came between.
    QVERIFY(waitUntil([&] { return seen.states.size() == 2; }));
    QCOMPARE(repo.calls, before + 1);
    COMPARE_STATES(seen.states, (QList<SignupState>{SignupLoading{}, SignupSuccess{codeAnswer(11)}}));
  }

  // A code before any was sent, a wrong code, a resend, a code for the new id, the new password:
  // afterwards no reset token, no typed password or code, and the new password signs in.
  void resetsPasswordByCode() {
    test::AuthServices services;
    AuthRepo repo(*services.graphql, *services.storage);
    ResetPasswordBloc bloc(repo);
    Recorder<ResetPasswordBloc> seen(bloc);

    bloc.add(SubmitOTP{123456});
    // Without a code id there is nothing to verify against, so the error comes at once, with no
    // loading state before it.
    COMPARE_STATES(seen.states, (QList<ResetPasswordState>{ResetPasswordError{ResetPasswordBloc::kSessionExpired}}));
    bloc.add(ResendOTP{1});  // not OTPSent: dropped
    QCOMPARE(seen.states.size(), 1);

    bloc.add(SubmitEmail{QStringLiteral("nobody@velto.test")});
    // The list was not cleared, so the session error from above is still at index 0; loading is at
    // 1 and the server's refusal at 2.
    QVERIFY(waitUntil([&] { return seen.states.size() == 3; }));
    COMPARE_STATE(seen.states[2],
                  ResetPasswordState(ResetPasswordError{QStringLiteral("No account found with this email")}));
    // A refused address must leave no id behind, or a code typed next would be sent for a request
    // that does not exist.
    QVERIFY(!bloc.otpId());

    bloc.add(SubmitEmail{kFlowOwner});
    QVERIFY(waitUntil([&] { return std::holds_alternative<OTPSent>(bloc.state()); }));
    const OTPSent first = std::get<OTPSent>(bloc.state());
    QCOMPARE(bloc.otpId(), std::optional<qint64>(first.id));

    seen.states.clear();
    // The event carries just the code; the request it belongs to is the id the holder kept from
    // OTPSent.
    bloc.add(SubmitOTP{1});
    QVERIFY(waitUntil([&] { return seen.states.size() == 3; }));
    COMPARE_STATE(seen.states[1], ResetPasswordState(ResetPasswordError{QStringLiteral("Invalid verification code")}));
    // After a wrong code the holder returns to the same OTPSent, with id and times unchanged, so
    // the user can try again.
    COMPARE_STATE(seen.states[2], ResetPasswordState(first));

    seen.states.clear();
    bloc.add(ResendOTP{first.id});
    QVERIFY(waitUntil([&] { return seen.states.size() == 3; }));
    // The resend's success is a passing state; the OTPSent after it carries the new id, which the
    // holder must also take over for the next SubmitOTP.
    COMPARE_STATE(seen.states[1], ResetPasswordState(ResetResendSuccess{}));
    const OTPSent second = std::get<OTPSent>(seen.states[2]);
    QVERIFY(second.id != first.id);
    QCOMPARE(bloc.otpId(), std::optional<qint64>(second.id));

    const QJsonObject code = m_backend->otp(kFlowOwner, QStringLiteral("reset"));
    QCOMPARE(code.value(QStringLiteral("id")).toInteger(), second.id);
    // The event below carries the code by itself. The form is filled as the page would do it, so
    // that the check for an empty field at the end has something to prove; the password fields
    // below are filled for the same reason.
    bloc.otpForm()
        .control(ResetPasswordBloc::kOtp)
        ->setValue(QString::number(code.value(QStringLiteral("code")).toInteger()));
    bloc.add(SubmitOTP{code.value(QStringLiteral("code")).toInteger()});
    QVERIFY(waitUntil([&] { return std::holds_alternative<OTPSuccess>(bloc.state()); }));
    QVERIFY(services.secure.entries.contains(StorageService::kAccessToken));  // the reset token, for the change

    const QString newPassword = QStringLiteral("Fresh@2026");
    bloc.passwordForm().control(ResetPasswordBloc::kNewPassword)->setValue(newPassword);
    bloc.passwordForm().control(ResetPasswordBloc::kConfirmPassword)->setValue(newPassword);
    bloc.add(SubmitNewPassword{newPassword, newPassword});
    QVERIFY(waitUntil([&] { return std::holds_alternative<PasswordSuccess>(bloc.state()); }));
    // The reset token is stored where a session token goes, so if it stayed after the change it
    // would look like a signed-in user.
    QVERIFY(!services.secure.entries.contains(StorageService::kAccessToken));
    QCOMPARE(bloc.passwordForm().value(ResetPasswordBloc::kNewPassword), QString());
    QCOMPARE(bloc.passwordForm().value(ResetPasswordBloc::kConfirmPassword), QString());
    QCOMPARE(bloc.otpForm().value(ResetPasswordBloc::kOtp), QString());
    QCOMPARE(bloc.emailForm().value(ResetPasswordBloc::kEmail), QString());  // never typed in this test

    LoginBloc login(repo);
    login.add(LoginButtonPressed{kFlowOwner, newPassword});
    // Adding the event puts the login into its loading state at once, so leaving that state means
    // that the attempt has ended, well or badly.
    QVERIFY(waitUntil([&] { return !std::holds_alternative<LoginLoading>(login.state()); }));
    QVERIFY2(std::holds_alternative<LoginSuccess>(login.state()), qPrintable(toString(bloc.state())));
    await(repo.logout());
  }

  // Leaving after the code was accepted removes the reset token; a new reset clears what was
  // typed for the last one.
  void leavingRemovesTokenAndNewResetClearsTyping() {
    test::AuthServices services;
    AuthRepo repo(*services.graphql, *services.storage);
    ResetPasswordBloc bloc(repo);
    // Typed into the form as well as sent, because the end of this test checks that the address
    // survives a new reset.
    bloc.emailForm().control(ResetPasswordBloc::kEmail)->setValue(kFlowOwner);
    bloc.add(SubmitEmail{kFlowOwner});
    QVERIFY(waitUntil([&] { return std::holds_alternative<OTPSent>(bloc.state()); }));
    const QJsonObject code = m_backend->otp(kFlowOwner, QStringLiteral("reset"));
    bloc.add(SubmitOTP{code.value(QStringLiteral("code")).toInteger()});
    QVERIFY(waitUntil([&] { return std::holds_alternative<OTPSuccess>(bloc.state()); }));
    QVERIFY(services.secure.entries.contains(StorageService::kAccessToken));
    // Marked as a reset token, so that a quit before the end never leaves it as a session.
    QCOMPARE(services.secure.entries.value(StorageService::kPasswordResetToken),
             services.secure.entries.value(StorageService::kAccessToken));
    bloc.passwordForm().control(ResetPasswordBloc::kNewPassword)->setValue(QStringLiteral("half-typed"));

    bloc.add(LeaveReset{});
    // The removal goes on after add() returns, hence the waits. The two entries are waited for
    // separately, so the test does not depend on which goes first.
    QVERIFY(waitUntil([&] { return !services.secure.entries.contains(StorageService::kAccessToken); }));
    QVERIFY(waitUntil([&] { return !services.secure.entries.contains(StorageService::kPasswordResetToken); }));

    // Typed after leaving, so it can only be the new SubmitEmail that clears it. The check follows
    // without a wait: the fields are emptied before the request is answered.
    bloc.otpForm().control(ResetPasswordBloc::kOtp)->setValue(QStringLiteral("123456"));
    bloc.add(SubmitEmail{kFlowOwner});
    QCOMPARE(bloc.otpForm().value(ResetPasswordBloc::kOtp), QString());
    QCOMPARE(bloc.passwordForm().value(ResetPasswordBloc::kNewPassword), QString());
    QCOMPARE(bloc.emailForm().value(ResetPasswordBloc::kEmail), kFlowOwner);  // the address stays
    // Lets the request finish before the holder, repository and services go out of scope.
    QVERIFY(waitUntil([&] { return std::holds_alternative<OTPSent>(bloc.state()); }));
  }

  // The new-password page left while its change is under way, and the change fails: nobody can
  // retry with the token, so it goes.
  void leavingWhileTheChangeFailsRemovesTheToken() {
    test::AuthServices services;
    AuthRepo repo(*services.graphql, *services.storage);
    ResetPasswordBloc bloc(repo);
    bloc.add(SubmitEmail{kFlowOwner});
    QVERIFY(waitUntil([&] { return std::holds_alternative<OTPSent>(bloc.state()); }));
    const QJsonObject code = m_backend->otp(kFlowOwner, QStringLiteral("reset"));
    bloc.add(SubmitOTP{code.value(QStringLiteral("code")).toInteger()});
    QVERIFY(waitUntil([&] { return std::holds_alternative<OTPSuccess>(bloc.state()); }));
    // The fault must be in place before the new password is submitted: it makes the backend answer
    // that one operation with a GraphQL error.
    m_backend->addFault({{QStringLiteral("operation"), QStringLiteral("ResetForgotPassword")},
                         {QStringLiteral("kind"), QStringLiteral("graphqlError")}});
    bloc.add(SubmitNewPassword{QStringLiteral("Fresh@2026"), QStringLiteral("Fresh@2026")});
    // Leaving has to come while the change is under way. The token is still needed then, so it can
    // be removed only after the failure is known.
    QVERIFY(waitUntil([&] { return std::holds_alternative<ResetPasswordLoading>(bloc.state()); }));
    bloc.add(LeaveReset{});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ResetPasswordError>(bloc.state()); }));
    QVERIFY(waitUntil([&] { return !services.secure.entries.contains(StorageService::kAccessToken); }));
    QVERIFY(waitUntil([&] { return !services.secure.entries.contains(StorageService::kPasswordResetToken); }));
  }

  // A later sign-in's token is not touched by leaving a reset.
  void leavingKeepsAnotherSession() {
    test::AuthServices services;
    AuthRepo repo(*services.graphql, *services.storage);
    // Stores a token the way a later sign-in would, under the same key that a reset token uses.
    await(services.graphql->setToken(QStringLiteral("someone-elses-session")));
    // The caller names the token it wants gone, and the stored one is deleted only if it is the
    // same. Here they differ, so the session stays; the second call names the stored token and
    // removes it.
    await(repo.clearResetToken(QStringLiteral("the-reset-token")));
    QCOMPARE(services.secure.entries.value(StorageService::kAccessToken), QStringLiteral("someone-elses-session"));
    await(repo.clearResetToken(QStringLiteral("someone-elses-session")));
    QVERIFY(!services.secure.entries.contains(StorageService::kAccessToken));
  }

  // An answer to the address without a code id is a failure with the formatter's default.
  void codeAnswerWithoutId() {
    test::AuthServices services;
    ScriptedAuthRepo repo(*services.graphql, *services.storage);
    ResetPasswordBloc bloc(repo);
    // The expiry time is there, so it is the missing id alone that makes this answer a failure.
    repo.answer = codeAnswer(std::nullopt, QStringLiteral("2026-12-14T06:05:00Z"));
    bloc.add(SubmitEmail{kFlowOwner});
    QVERIFY(waitUntil([&] { return std::holds_alternative<ResetPasswordError>(bloc.state()); }));
    QCOMPARE(std::get<ResetPasswordError>(bloc.state()).message, QStringLiteral("Oops something went wrong!"));
    // With no id kept, a code submitted now would meet the session error instead of being sent.
    QVERIFY(!bloc.otpId());
  }

  // The text forms name the family and the variant and never print a password or code.
  void textForms() {
    QCOMPARE(toString(SignupState(SignupInitial{})), QStringLiteral("SignupState.initial()"));
    QCOMPARE(toString(ResetPasswordState(ResetPasswordInitial{})), QStringLiteral("ResetPasswordState.initial()"));
    // The code 424242 is chosen to differ from the id 7, so finding it in the text could only mean
    // that the code was printed.
    const QString event = toString(SignupEvent(VerifyEmailPressed{7, QStringLiteral("424242")}));
    QVERIFY(event.startsWith(QStringLiteral("SignupEvent.verifyEmailPressed(")));
    QVERIFY(!event.contains(QStringLiteral("424242")));
    QVERIFY(!toString(ResetPasswordEvent(SubmitNewPassword{QStringLiteral("pw-secret"), QStringLiteral("pw-secret")}))
                 .contains(QStringLiteral("pw-secret")));
  }
};

// The .moc include that follows must stay: the Q_OBJECT class is defined in a .cpp file, and
// without its generated code the program does not link.
VELTO_TEST_CLASS(AccountFlowTest);
#include "account_flow_test.moc"
