#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QAbstractButton;
class QToolButton;

namespace velto {

class AuthBloc;
class AuthRepo;
class LoginBloc;
class PrimaryButton;

// How the log-in screen moves on: replace the stack, push a page, go back.
struct LoginNavigation {
  std::function<void(const QString&)> go;
  std::function<void(const QString&)> push;
  std::function<bool()> canPop;
  std::function<void()> pop;
};

// The page of "/login": e-mail and password, signed in through the screen's own LoginBloc, handed
// to the application's AuthBloc on success.
class LoginScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kEmailRequired = QStringLiteral("Email is required");
  static inline const QString kEmailInvalid = QStringLiteral("Please enter a valid email");
  static inline const QString kPasswordRequired = QStringLiteral("Password is required");
  static inline const QString kPasswordTooShort = QStringLiteral("Password must be at least 6 characters");
  static inline const QString kBack = QStringLiteral("Back");
  static inline const QString kShowPassword = QStringLiteral("Show password");
  static inline const QString kHidePassword = QStringLiteral("Hide password");

  LoginScreen(AuthRepo& authRepo, AuthBloc& authBloc, LoginNavigation navigation, QWidget* snackbarHost,
              QWidget* parent = nullptr);
  ~LoginScreen() override;

  // The validators, on the text as typed; an empty result means valid.
  static QString validateEmail(const QString& email);
  static QString validatePassword(const QString& password);

  LoginBloc& loginBloc() const { return *m_loginBloc; }
  QLineEdit* emailField() const { return m_email; }
  QLineEdit* passwordField() const { return m_password; }
  PrimaryButton* loginButton() const { return m_primary; }
  QLabel* emailError() const { return m_emailError; }
  QLabel* passwordError() const { return m_passwordError; }
  QToolButton* backButton() const { return m_back; }
  QAbstractButton* signUpLink() const { return m_signupButton; }
  QAbstractButton* forgotPasswordLink() const { return m_forgotButton; }

  // What pressing "Log in" does.
  void submit();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void onLoginState();
  void setBusy(bool busy);

  AuthBloc& m_authBloc;
  LoginNavigation m_navigation;
  QPointer<QWidget> m_snackbarHost;
  std::unique_ptr<LoginBloc> m_loginBloc;

  QToolButton* m_back = nullptr;
  QLineEdit* m_email = nullptr;
  QLineEdit* m_password = nullptr;
  QToolButton* m_passwordToggle = nullptr;
  QLabel* m_emailError = nullptr;
  QLabel* m_passwordError = nullptr;
  PrimaryButton* m_primary = nullptr;
  QAbstractButton* m_forgotButton = nullptr;
  QAbstractButton* m_signupButton = nullptr;
};

}  // namespace velto
