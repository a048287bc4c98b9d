/*
 * Runs the three account requests of the sign-up pages and renders their events and states as
 * text. Each handler takes a guard, emits loading and passes a request with its two outcome
 * callbacks to guardedRequest. Failures go through fail, which ends in the initial state, and a
 * successful resend ends there too. A completed sign-up or verification instead stays as the
 * current state. Codes are checked locally before a verification request is made.
 */
#include "blocs/signup_bloc/signup_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "core/utils/error_handler.h"
#include "repositories/auth_repo/auth_repo.h"

#include <QRegularExpression>

namespace velto {

namespace {
// A fixed text replaces passwords and codes, so the printed event does not reveal even their
// length.
const QString kSignupHidden = QStringLiteral("***");
}

QString toString(const SignupEvent& event) {
  return std::visit(Overloaded{
                        [](const SignupButtonPressed& e) {
                          return textForm("SignupEvent.signupButtonPressed", {{"firstName", e.firstName},
                                                                              {"lastName", e.lastName},
                                                                              {"email", e.email},
                                                                              {"password", kSignupHidden},
                                                                              {"confirmPassword", kSignupHidden}});
                        },
                        [](const VerifyEmailPressed& e) {
                          return textForm("SignupEvent.verifyEmailPressed", {{"id", e.id}, {"otp", kSignupHidden}});
                        },
                        [](const ResendVerificationPressed& e) {
                          return textForm("SignupEvent.resendVerificationPressed", {{"id", e.id}});
                        },
                    },
                    event);
}

// The visitor handles only the states that carry data; the initial and loading markers are left to
// familyText. A new state with fields needs its own branch here.
QString toString(const SignupState& state) {
  return familyText(state,
                    Overloaded{
                        [](const SignupFailure& s) {
                          return textForm("SignupState.failure", {{"error", s.error}});
                        },
                        [](const SignupSuccess& s) {
                          return textForm("SignupState.success", {{"authModel", s.authModel.toString()}});
                        },
                        [](const VerificationSuccess& s) {
                          return textForm("SignupState.verificationSuccess",
                                          {{"authModel", s.authModel.toString()}, {"message", s.message}});
                        },
                        [](const SignupResendSuccess& s) {
                          return textForm(
                              "SignupState.resendSuccess",
                              {{"id", s.id}, {"expiresAt", s.expiresAt}, {"resendAvailableAt", s.resendAvailableAt}});
                        },
                    });
}

SignupBloc::SignupBloc(AuthRepo& repo, QObject* parent) : Bloc(SignupInitial{}, parent), m_repo(repo) {
  on<SignupButtonPressed>(&SignupBloc::onSignupButtonPressed);
  on<VerifyEmailPressed>(&SignupBloc::onVerifyEmailPressed);
  on<ResendVerificationPressed>(&SignupBloc::onResendVerificationPressed);
}

// Gives the typed code as a number, or no value when it is not a plain integer that fits in 64
// bits. For example, "123456" gives 123456, while "12a" and an empty text give nothing.
std::optional<qint64> SignupBloc::parseOtp(const QString& otp) {
  static const QRegularExpression integer(QStringLiteral(R"(^-?[0-9]+$)"));
  // The pattern is tested first because toLongLong is more lenient and would skip surrounding
  // spaces, so " 42" is refused here although it could be converted.
  if (!integer.match(otp).hasMatch()) {
    return std::nullopt;
  }
  bool ok = false;
  const qint64 value = otp.toLongLong(&ok, 10);
  // Digits alone can still be too large: 9223372036854775808 matches the pattern, but it is one
  // above the qint64 maximum, so ok is false and no value is returned.
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Emits the failure and then the initial state at once. The error is therefore a passing state:
// listeners must take the message from that emission, because the state that remains is initial.
void SignupBloc::fail(const QString& error) {
  emit(SignupFailure{error});
  emit(SignupInitial{});
}

QCoro::Task<> SignupBloc::onSignupButtonPressed(SignupButtonPressed event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(SignupLoading{});
  auto signUp = [this, event] {
    return m_repo.signup(event.firstName, event.lastName, event.email, event.password, event.confirmPassword);
  };
  auto signedUp = [this](AuthModel auth) { emit(SignupSuccess{std::move(auth)}); };
  auto failed = [this](const std::exception_ptr& error) { fail(ErrorHandler::formatError(error, kFallback)); };
  co_await guardedRequest(guard, std::move(signUp), std::move(signedUp), std::move(failed));
}

QCoro::Task<> SignupBloc::onVerifyEmailPressed(VerifyEmailPressed event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(SignupLoading{});
  // Loading is already out at this point, so a malformed code passes through loading, failure and
  // initial, and returns before the repository is asked.
  const std::optional<qint64> otp = parseOtp(event.otp);
  if (!otp) {
    fail(kInvalidOtpFormat);
    co_return;
  }
  auto verify = [this, id = event.id, code = *otp] { return m_repo.verifyEmail(id, code); };
  auto verified = [this](AuthModel auth) {
    // A verification without a session signs nobody in: the page would otherwise hand a signed-in
    // state without any token to the authentication state.
    if (!auth.accessToken || auth.accessToken->isEmpty()) {
      fail(kFallback);
      return;
    }
    emit(VerificationSuccess{std::move(auth), kVerified});
  };
  auto failed = [this](const std::exception_ptr& error) { fail(ErrorHandler::formatError(error, kFallback)); };
  co_await guardedRequest(guard, std::move(verify), std::move(verified), std::move(failed));
}

QCoro::Task<> SignupBloc::onResendVerificationPressed(ResendVerificationPressed event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(SignupLoading{});
  auto resend = [this, id = event.id] { return m_repo.resendVerificationEmail(id); };
  auto resent = [this, id = event.id](const AuthModel& auth) {
    // An id in the answer takes precedence over the one that was sent; if the answer has none, the
    // requested id is kept so the state still names the account.
    emit(SignupResendSuccess{auth.id.value_or(id), auth.expiresAt.value_or(QString()),
                             auth.resendAvailableAt.value_or(QString())});
    // Comes after the success because the order decides which state remains; reversed, the resend
    // result would stay current.
    emit(SignupInitial{});
  };
  auto failed = [this](const std::exception_ptr& error) { fail(ErrorHandler::formatError(error, kFallback)); };
  co_await guardedRequest(guard, std::move(resend), std::move(resent), std::move(failed));
}

}  // namespace velto
