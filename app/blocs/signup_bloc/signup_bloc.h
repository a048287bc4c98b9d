#pragma once

#include "blocs/signup_bloc/signup_event.h"
#include "blocs/signup_bloc/signup_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

namespace velto {

class AuthRepo;

// The application-wide state of the sign-up and e-mail verification pages: one account request,
// one code check or one new code at a time, as the pages' busy buttons allow.
class SignupBloc : public Bloc<SignupEvent, SignupState> {
 public:
  static inline const QString kFallback = QStringLiteral("Failed to complete action");
  static inline const QString kInvalidOtpFormat = QStringLiteral("Invalid OTP format");
  static inline const QString kVerified = QStringLiteral("Email verified successfully");

  explicit SignupBloc(AuthRepo& repo, QObject* parent = nullptr);

  // The code as typed read as an integer: an optional minus sign and decimal digits.
  static std::optional<qint64> parseOtp(const QString& otp);

 private:
  QCoro::Task<> onSignupButtonPressed(SignupButtonPressed event);
  QCoro::Task<> onVerifyEmailPressed(VerifyEmailPressed event);
  QCoro::Task<> onResendVerificationPressed(ResendVerificationPressed event);
  void fail(const QString& error);

  AuthRepo& m_repo;
  // Ends the guards of handlers still awaiting when the holder goes.
  AwaitScope m_awaits;
};

}  // namespace velto
