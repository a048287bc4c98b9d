#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace velto {

struct AppContext;
class AuthBloc;
class PosSessionBloc;
class LinkButton;
class ListPage;
class PrimaryButton;
class SplashScreen;

// The location "/": the brand splash while the sign-in state is being determined, a spinner while
// (after that) the POS session still is, and the start page with "Create Account" and "Log in" once
// the user is known to be signed out (or a sign-in failed). Follows both state holders live.
class LandingScreen : public QWidget {
  Q_OBJECT
 public:
  enum class View { Splash, Spinner, StartPage };
  static inline const QString kCreateAccount = QStringLiteral("Create Account");
  static inline const QString kHaveAccount = QStringLiteral("Already have an account? ");
  static inline const QString kLogIn = QStringLiteral("Log in");
  static inline const QString kPrivacyPolicy = QStringLiteral("Privacy policy");

  explicit LandingScreen(AppContext& context, QWidget* parent = nullptr);

  View view() const { return m_view; }
  PrimaryButton* createAccountButton() const { return m_createAccount; }
  LinkButton* logInLink() const { return m_logIn; }
  LinkButton* privacyLink() const { return m_privacy; }

 private:
  void refresh();
  void takeKeyboardFromNowhere();
  QWidget* buildStartPage();
  void openPrivacyPolicy();

  AppContext& m_context;
  QPointer<AuthBloc> m_auth;
  QPointer<PosSessionBloc> m_session;
  ListPage* m_page = nullptr;
  SplashScreen* m_splash = nullptr;
  PrimaryButton* m_createAccount = nullptr;
  LinkButton* m_logIn = nullptr;
  LinkButton* m_privacy = nullptr;
  View m_view = View::Splash;
};

}  // namespace velto
