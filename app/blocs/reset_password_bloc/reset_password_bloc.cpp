/*
 * Runs a password reset in three steps: an e-mail yields the id of a sent code, the code yields a
 * reset token, and then the new password is set. Each submit or resend handler emits loading,
 * awaits the repository, then emits the outcome if its guard still holds. m_otpId carries the
 * code's id from onSubmitEmail or onResendOTP to onSubmitOTP. m_resetToken is filled by
 * onSubmitOTP and emptied by dropResetToken, which runs on a new start, after the change or when
 * the pages are left.
 */
#include "blocs/reset_password_bloc/reset_password_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "core/logging/log_categories.h"
#include "core/utils/app_exception.h"
#include "core/utils/error_handler.h"
#include "repositories/auth_repo/auth_repo.h"

namespace velto {

namespace {
// Printed in place of codes and passwords, so the text of an event shows which step ran but not
// what was typed.
const QString kResetHidden = QStringLiteral("***");
}

QString toString(const ResetPasswordEvent& event) {
  return familyText(event, Overloaded{
                               [](const SubmitEmail& e) {
                                 return textForm("ResetPasswordEvent.submitEmail", {{"email", e.email}});
                               },
                               [](const SubmitOTP&) {
                                 return textForm("ResetPasswordEvent.submitOTP", {{"otp", kResetHidden}});
                               },
                               [](const ResendOTP& e) {
                                 return textForm("ResetPasswordEvent.resendOTP", {{"previousId", e.previousId}});
                               },
                               [](const SubmitNewPassword&) {
                                 return textForm("ResetPasswordEvent.submitNewPassword",
                                                 {{"newPassword", kResetHidden}, {"confirmPassword", kResetHidden}});
                               },
                           });
}

QString toString(const ResetPasswordState& state) {
  return familyText(
      state, Overloaded{
                 [](const OTPSent& s) {
                   return textForm("ResetPasswordState.otpSent", {{"authData", s.authData.toString()}, {"id", s.id}});
                 },
             });
}

ResetPasswordBloc::ResetPasswordBloc(AuthRepo& repo, QObject* parent)
    : Bloc(ResetPasswordInitial{}, parent),
      m_repo(repo),
      m_emailForm(new AccountForm(this)),
      m_otpForm(new AccountForm(this)),
      m_passwordForm(new AccountForm(this)) {
  m_emailForm->addControl(kEmail, {AccountRules::required(), AccountRules::email()});
  // Errors come in this order: "12a" fails minLength (3 of 6 characters), then number. An empty
  // code fails required and number but not minLength, which skips empty values.
  m_otpForm->addControl(kOtp, {AccountRules::required(), AccountRules::minLength(6), AccountRules::number()});
  m_passwordForm->addControl(kNewPassword, {AccountRules::required(), AccountRules::minLength(8)});
  // No length rule is needed here: the match below holds the confirmation to the new password,
  // which has one.
  m_passwordForm->addControl(kConfirmPassword, {AccountRules::required()});
  m_passwordForm->setMustMatch(kNewPassword, kConfirmPassword);

  on<SubmitEmail>(&ResetPasswordBloc::onSubmitEmail);
  on<SubmitOTP>(&ResetPasswordBloc::onSubmitOTP);
  on<ResendOTP>(&ResetPasswordBloc::onResendOTP);
  on<SubmitNewPassword>(&ResetPasswordBloc::onSubmitNewPassword);
  on<LeaveReset>(&ResetPasswordBloc::onLeaveReset);
}

// The forms go before the state holder itself.
ResetPasswordBloc::~ResetPasswordBloc() {
  // Deleting a QObject child takes it off its parent's list, so the base destructor does not
  // delete it a second time.
  delete m_passwordForm;
  delete m_otpForm;
  delete m_emailForm;
}

QCoro::Task<> ResetPasswordBloc::dropResetToken() {
  if (!m_resetToken) {
    co_return;
  }
  // The token is copied and the member cleared before the await, so a second call made meanwhile
  // finds nothing to remove. A failed removal is only logged: callers carry on, and the token is
  // not tried again.
  const QString token = *m_resetToken;
  m_resetToken.reset();
  try {
    co_await m_repo.clearResetToken(token);
  } catch (const std::exception& error) {
    qCWarning(lcAuth) << "Removing the password-reset token failed:" << error.what();
  }
}

QCoro::Task<> ResetPasswordBloc::onSubmitEmail(SubmitEmail event) {
  const AwaitGuard guard = m_awaits.guard();
  // A new reset starts: nothing typed for the last one and no token of it stays.
  m_otpForm->reset();
  m_passwordForm->reset();
  emit(ResetPasswordLoading{});
  try {
    co_await dropResetToken();
    if (!guard) {
      co_return;
    }
    const AuthModel auth = co_await m_repo.forgotCredentials(event.email);
    if (!guard) {
      co_return;
    }
    // A reply without an id counts as a failure, since a code could not be checked against it. The
    // throw lands in the catch below and ends as an error state.
    if (!auth.id) {
      throw AppException(AuthRepo::kForgotInvalidData);
    }
    // Kept outside the state because loading and error states replace OTPSent, while onSubmitOTP
    // still needs the id.
    m_otpId = *auth.id;
    emit(OTPSent{auth, *auth.id});
  } catch (const std::exception& error) {
    if (guard) {
      emit(ResetPasswordError{ErrorHandler::formatError(error)});
    }
  }
}

QCoro::Task<> ResetPasswordBloc::onSubmitOTP(SubmitOTP event) {
  const AwaitGuard guard = m_awaits.guard();
  // Copied before loading is emitted, which replaces the state; the fallback id and the return to
  // OTPSent both read this copy.
  const ResetPasswordState before = state();
  std::optional<qint64> id = m_otpId;
  if (!id) {
    if (const auto* sent = std::get_if<OTPSent>(&before)) {
      id = sent->id;
    }
  }
  if (!id) {
    emit(ResetPasswordError{kSessionExpired});
    co_return;
  }
  emit(ResetPasswordLoading{});
  try {
    const AuthModel auth = co_await m_repo.validateOTP(*id, event.otp);
    if (!guard) {
      co_return;
    }
    if (auth.accessToken) {
      // Remembered so that dropResetToken can name the token to remove from storage.
      m_resetToken = auth.accessToken;
    }
    emit(OTPSuccess{});
  } catch (const std::exception& error) {
    if (guard) {
      emit(ResetPasswordError{ErrorHandler::formatError(error, kInvalidCode)});
      // The error goes out first, then OTPSent returns so that the code can be entered or resent
      // again: onResendOTP does nothing in another state. A submission that began elsewhere stays
      // on the error.
      if (std::holds_alternative<OTPSent>(before)) {
        emit(before);
      }
    }
  }
}

QCoro::Task<> ResetPasswordBloc::onResendOTP(ResendOTP event) {
  const AwaitGuard guard = m_awaits.guard();
  const ResetPasswordState before = state();
  const auto* sent = std::get_if<OTPSent>(&before);
  if (!sent) {
    co_return;
  }
  const OTPSent current = *sent;
  emit(ResetPasswordLoading{});
  try {
    const AuthModel auth = co_await m_repo.resendOTP(event.previousId);
    if (!guard) {
      co_return;
    }
    // With previous id 4, a reply carrying id 7 makes 7 current; a reply without an id keeps 4.
    const qint64 newId = auth.id.value_or(event.previousId);
    m_otpId = newId;
    emit(ResetResendSuccess{});
    emit(current.copyWith(auth, newId));
  } catch (const std::exception& error) {
    if (guard) {
      emit(ResetPasswordError{ErrorHandler::formatError(error, kResendFailed)});
      // m_otpId is untouched on this path, so the restored state and the id still belong to the
      // earlier code.
      emit(before);
    }
  }
}

QCoro::Task<> ResetPasswordBloc::onSubmitNewPassword(SubmitNewPassword event) {
  const AwaitGuard guard = m_awaits.guard();
  // C++ forbids co_await inside a catch block, so the failure is noted here and the token is
  // dropped after the block.
  bool failed = false;
  emit(ResetPasswordLoading{});
  try {
    co_await m_repo.resetForgotPassword(event.newPassword, event.confirmPassword);
    if (!guard) {
      co_return;
    }
  } catch (const std::exception& error) {
    if (guard) {
      emit(ResetPasswordError{ErrorHandler::formatError(error, kResetFailed)});
    }
    failed = true;
  }
  if (failed) {
    // The page was left while the change was under way: nobody can retry with the token.
    if (guard && std::exchange(m_leftWhileSetting, false)) {
      co_await dropResetToken();
    }
    co_return;
  }
  m_leftWhileSetting = false;
  // The token served this one change only; the typed passwords and code go with it.
  co_await dropResetToken();
  if (!guard) {
    co_return;
  }
  m_otpForm->reset();
  m_passwordForm->reset();
  emit(PasswordSuccess{});
}

QCoro::Task<> ResetPasswordBloc::onLeaveReset(LeaveReset) {
  // While the new password is being set, that handler removes the token itself.
  if (std::holds_alternative<ResetPasswordLoading>(state())) {
    m_leftWhileSetting = true;
    co_return;
  }
  // This state is emitted only after onSubmitNewPassword has dropped the token, so nothing is left
  // to remove.
  if (std::holds_alternative<PasswordSuccess>(state())) {
    co_return;
  }
  co_await dropResetToken();
}

}  // namespace velto
