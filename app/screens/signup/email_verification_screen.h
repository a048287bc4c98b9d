#pragma once

#include "core/router/route_state.h"
#include "screens/signup/account_page.h"

#include <QString>

namespace velto {

struct AppContext;
class AccountForm;
class AuthBloc;
class SignupBloc;

// The page of "/email-verification": the code sent to the new owner's address, with its countdown
// and a new code on request; a verified address signs the owner in.
class EmailVerificationScreen : public CodePage {
  Q_OBJECT
 public:
  static inline const QString kExpired = QStringLiteral("OTP expired. Please request a new code");
  static inline const QString kCodeSent = QStringLiteral("OTP sent to your email!");

  // `extra` holds "id", "email" and optionally "expiresAt" and "resendAvailableAt".
  EmailVerificationScreen(AppContext& context, const ArgumentMap& extra, QWidget* parent = nullptr);

  qint64 currentId() const { return m_currentId; }
  AccountForm& codeForm() const { return *m_codeForm; }

  void verify() override;
  void resend() override;

 protected:
  void refreshCountdown() override;

 private:
  void onState();

  AppContext& m_context;
  SignupBloc& m_bloc;
  AuthBloc& m_authBloc;
  qint64 m_currentId = 0;
  AccountForm* m_codeForm = nullptr;
};

}  // namespace velto
