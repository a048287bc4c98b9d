#pragma once

#include "core/router/route_state.h"
#include "screens/signup/account_page.h"

#include <QString>

namespace velto {

struct AppContext;
class PrimaryButton;
class ResetPasswordBloc;

// "/reset-password": the e-mail a code is sent to.
class ResetPasswordScreen : public AccountPage {
  Q_OBJECT
 public:
  explicit ResetPasswordScreen(AppContext& context, QWidget* parent = nullptr);

  AccountFormField* emailField() const { return m_email; }
  PrimaryButton* continueButton() const { return m_continue; }
  void submit();

 private:
  void onState();
  bool isTopmost() const;

  AppContext& m_context;
  ResetPasswordBloc& m_bloc;
  AccountFormField* m_email = nullptr;
  PrimaryButton* m_continue = nullptr;
};

// "/reset-password-verify": the code, with its countdown and a new code on request.
class ResetPasswordVerifyScreen : public CodePage {
  Q_OBJECT
 public:
  static inline const QString kResent = QStringLiteral("Verification code resent successfully!");

  // `extra` holds "id", "email" and optionally "expiresAt" and "resendAvailableAt".
  ResetPasswordVerifyScreen(AppContext& context, const ArgumentMap& extra, QWidget* parent = nullptr);

  void verify() override;
  void resend() override;

 private:
  void onState();

  AppContext& m_context;
  ResetPasswordBloc& m_bloc;
  qint64 m_routeId = 0;
};

// "/enter-new-password": the new password and its confirmation; leads back to "/login".
class EnterNewPasswordScreen : public AccountPage {
  Q_OBJECT
 public:
  explicit EnterNewPasswordScreen(AppContext& context, QWidget* parent = nullptr);
  // Leaving before the new password is set removes the reset token.
  ~EnterNewPasswordScreen() override;

  AccountFormField* newPasswordField() const { return m_newPassword; }
  AccountFormField* confirmField() const { return m_confirm; }
  PrimaryButton* resetButton() const { return m_reset; }
  void submit();

 private:
  void onState();

  AppContext& m_context;
  ResetPasswordBloc& m_bloc;
  AccountFormField* m_newPassword = nullptr;
  AccountFormField* m_confirm = nullptr;
  PrimaryButton* m_reset = nullptr;
};

// Attaches the three pages to their routes.

}  // namespace velto
