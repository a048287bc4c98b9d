#pragma once

#include "blocs/reset_password_bloc/account_form.h"
#include "blocs/reset_password_bloc/reset_password_event.h"
#include "blocs/reset_password_bloc/reset_password_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class AuthRepo;

// The application-wide state of the three password-reset pages, with the forms they show: the
// e-mail, the code, and the new password with its confirmation.
class ResetPasswordBloc : public Bloc<ResetPasswordEvent, ResetPasswordState> {
 public:
  static inline const QString kSessionExpired = QStringLiteral("Session expired. Please request a new code.");
  static inline const QString kInvalidCode = QStringLiteral("Invalid or expired verification code.");
  static inline const QString kResendFailed = QStringLiteral("Failed to resend code.");
  static inline const QString kResetFailed = QStringLiteral("Failed to reset password. Please try again.");
  static inline const QString kEmail = QStringLiteral("email");
  static inline const QString kOtp = QStringLiteral("otp");
  static inline const QString kNewPassword = QStringLiteral("newPassword");
  static inline const QString kConfirmPassword = QStringLiteral("confirmPassword");

  explicit ResetPasswordBloc(AuthRepo& repo, QObject* parent = nullptr);
  ~ResetPasswordBloc() override;

  AccountForm& emailForm() const { return *m_emailForm; }
  AccountForm& otpForm() const { return *m_otpForm; }
  AccountForm& passwordForm() const { return *m_passwordForm; }
  // The id of the last code sent, none until one was.
  std::optional<qint64> otpId() const { return m_otpId; }

 private:
  QCoro::Task<> onSubmitEmail(SubmitEmail event);
  QCoro::Task<> onSubmitOTP(SubmitOTP event);
  QCoro::Task<> onResendOTP(ResendOTP event);
  QCoro::Task<> onSubmitNewPassword(SubmitNewPassword event);
  QCoro::Task<> onLeaveReset(LeaveReset event);
  // Removes a reset token that is still stored, and forgets it.
  QCoro::Task<> dropResetToken();

  AuthRepo& m_repo;
  std::optional<qint64> m_otpId;
  // The token the accepted code was exchanged for, until it is removed from storage.
  std::optional<QString> m_resetToken;
  bool m_leftWhileSetting = false;  // the new-password page went while its change was under way
  AccountForm* m_emailForm;
  AccountForm* m_otpForm;
  AccountForm* m_passwordForm;
  // Ends the guards of handlers still awaiting when the holder goes.
  AwaitScope m_awaits;
};

}  // namespace velto
