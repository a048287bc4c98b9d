// The sign-up, verification and password-reset pages, driven through the router against the
// stand-in, with their pictures.
#include "blocs/login_bloc/login_bloc.h"
#include "blocs/reset_password_bloc/reset_password_bloc.h"
#include "blocs/signup_bloc/signup_bloc.h"
#include "core/bloc/providers.h"
#include "core/utils/otp_countdown.h"
#include "screens/signup/email_verification_screen.h"
#include "screens/signup/reset_password_screens.h"
#include "screens/signup/signup_screen.h"
#include "shell/router/app_router.h"
#include "shell/signup_routes.h"
#include "support/accessible_tree.h"
#include "support/auth_fixture.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/fake_clock.h"
#include "support/picture.h"
#include "support/test_registry.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/primary_button.h"

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include "themes/app_theme.h"

#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::waitUntil;

namespace {
const QString kScreensOwner = QStringLiteral("owner@velto.test");

// The three application-wide holders, the router with the account pages and stand-ins for the
// pages they lead to, in a 1280×720 window.
struct Scene : test::AuthStack {
  Providers providers;
  SignupBloc signupBloc{authRepo};
  ResetPasswordBloc resetBloc{authRepo};
  QWidget window;
  std::unique_ptr<AppRouter> router;

  Scene() {
    providers.addValue<AuthRepo>(authRepo);
    providers.addValue<AuthBloc>(authBloc);
    providers.addValue<SignupBloc>(signupBloc);
    providers.addValue<ResetPasswordBloc>(resetBloc);
    window.resize(1280, 720);
    router = std::make_unique<AppRouter>(providers, window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router->view());
    for (const char* path : {"/", "/login", "/orders"}) {
      router->setScreen(QString::fromLatin1(path), [path](AppContext&, const RouteState&) {
        auto page = std::make_unique<QLabel>(QString::fromLatin1(path));
        page->setObjectName(QString::fromLatin1(path));
        return page;
      });
    }
    registerSignupRoutes(*router);
    registerResetPasswordRoutes(*router);
    window.show();
  }
  ~Scene() {
    router.reset();
    test::drainEventLoop();
  }

  // Signing in starts the branch and profile loads; the test waits until both are in.
  bool signInLoadsDone() {
    return waitUntil([this] {
      const auto* branches = std::get_if<BranchLoaded>(&branchBloc.state());
      const auto* profile = std::get_if<ProfileLoaded>(&profileBloc.state());
      return branches && !branches->isRefreshing && profile && !profile->isRefreshing;
    });
  }

  template <typename T>
  T* page() const {
    for (T* candidate : window.findChildren<T*>()) {
      if (candidate->isVisible()) {
        return candidate;
      }
    }
    return nullptr;
  }
  QString snackbar() const {
    CustomSnackbar* shown = CustomSnackbar::current(const_cast<QWidget*>(&window));
    return shown ? shown->message() : QString();
  }
  // What the screen's picture fails to show of `mustShow` (none: it fills the window and shows each
  // text where its widget stands); the picture is kept when pictures are asked for.
  QString notShown(const QString& name, const QStringList& mustShow) {
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    test::savePicture(window, QStringLiteral("signup"), name, 350);
    if (image.size() != QSize(1280, 720)) {
      return QStringLiteral("the window is not 1280x720");
    }
    return test::textsNotShown(window, image, mustShow).join(QStringLiteral(", "));
  }
};

// Types into a field as a user would: what was there is replaced.
void type(TextFieldBase* field, const QString& text) {
  QLineEdit* line = field->lineEdit();
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Backspace);
  QTest::keyClicks(line, text);
}

QString shownError(const TextFieldBase* field) { return field->shownError().value_or(QString()); }

// Enter on a page's button, as the keyboard presses it.
void pressEnterOn(QWidget* button) {
  button->setFocus(Qt::TabFocusReason);
  QTest::keyClick(button, Qt::Key_Return);
}

// The keyboard is on `field`, whose error is read with it.
bool keyboardOnError(TextFieldBase* field) {
  return QApplication::focusWidget() == field->lineEdit() && !shownError(field).isEmpty() &&
         test::focusedDescription() == shownError(field);
}

// The scroll area that `widget` is in.
QScrollArea* scrollAreaOf(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
      return scroll;
    }
  }
  return nullptr;
}

// The whole of `widget` is in sight in its scroll area.
bool inSight(QWidget* widget) {
  QScrollArea* scroll = scrollAreaOf(widget);
  QWidget* view = scroll ? scroll->viewport() : nullptr;
  return view && view->rect().contains(QRect(widget->mapTo(view, QPoint(0, 0)), widget->size()));
}
}  // namespace

class AccountScreensTest : public QObject {
  Q_OBJECT
  std::unique_ptr<test::BackendLauncher> m_backend;

 private Q_SLOTS:
  void initTestCase() {
    AppTheme::apply(*qApp);  // the pages are drawn with the application's theme, as at start
    VELTO_REQUIRE_BACKEND();
    m_backend = std::make_unique<test::BackendLauncher>();
    QVERIFY2(m_backend->start(), qPrintable(m_backend->errorString()));
    m_backend->applyToEnvironment();
  }
  void init() {
    m_backend->reset();
    m_backend->setSettings({{QStringLiteral("otpResendDelaySeconds"), 0}});
  }
  void cleanupTestCase() {
    m_backend.reset();
    test::BackendLauncher::clearEnvironment();
  }

  // The sign-up page's checks run on "Sign up" only, on the text as typed; a form that passes them
  // with two different passwords shows a snackbar; nothing is sent unless all pass. Refused by its
  // checks from the button at the foot of the page (by Enter, the page scrolled down to it), the form
  // takes the keyboard to its first field in error, in sight, read with its message.
  void signupChecks_data() {
    QTest::addColumn<QStringList>("typed");     // first, last, e-mail, password, confirmation
    QTest::addColumn<QStringList>("messages");  // under the same five fields
    QTest::addColumn<QString>("snackbar");
    QTest::addColumn<bool>("sent");
    const QString ok = QStringLiteral("secret1");
    QTest::newRow("empty") << QStringList{"", "", "", "", ""}
                           << QStringList{SignupScreen::kFirstNameRequired, SignupScreen::kLastNameRequired,
                                          SignupScreen::kEmailRequired, SignupScreen::kPasswordRequired,
                                          SignupScreen::kConfirmRequired}
                           << QString() << false;
    QTest::newRow("e-mail with a trailing blank")
        << QStringList{"New", "Owner", "a@velto.test ", ok, ok}
        << QStringList{"", "", SignupScreen::kEmailInvalid, "", ""} << QString() << false;
    QTest::newRow("five characters") << QStringList{"New", "Owner", "a@velto.test", "12345", "12345"}
                                     << QStringList{"", "", "", SignupScreen::kPasswordTooShort, ""} << QString()
                                     << false;
    QTest::newRow("trailing blank in the confirmation")
        << QStringList{"New", "Owner", "a@velto.test", ok, ok + " "} << QStringList{"", "", "", "", ""}
        << SignupScreen::kPasswordsDiffer << false;
    QTest::newRow("blank first name passes") << QStringList{"  ", "Owner", "a@velto.test", "123456", "123456"}
                                             << QStringList{"", "", "", "", ""} << QString() << true;
  }
  void signupChecks() {
    QFETCH(QStringList, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, snackbar);
    QFETCH(bool, sent);
    Scene scene;
    scene.router->go(QStringLiteral("/signup"));
    auto* screen = scene.page<SignupScreen>();
    QVERIFY(screen);
    const QList<CustomTextField*> fields{screen->firstNameField(), screen->lastNameField(), screen->emailField(),
                                         screen->passwordField(), screen->confirmField()};
    for (int i = 0; i < fields.size(); ++i) {
      type(fields[i], typed[i]);
    }
    QCOMPARE(shownError(fields[0]), QString());  // nothing is checked while typing
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    pressEnterOn(screen->signupButton());
    for (int i = 0; i < fields.size(); ++i) {
      QCOMPARE(shownError(fields[i]), messages[i]);
    }
    const qsizetype firstInError =
        std::find_if(messages.begin(), messages.end(), [](const QString& each) { return !each.isEmpty(); }) -
        messages.begin();
    if (firstInError < fields.size()) {
      QVERIFY(keyboardOnError(fields[firstInError]));
      // Again from the foot of the page, its messages shown: the field is brought into sight.
      QScrollArea* scroll = scrollAreaOf(screen->signupButton());
      QVERIFY(scroll);
      QApplication::processEvents();
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      pressEnterOn(screen->signupButton());
      QVERIFY(keyboardOnError(fields[firstInError]));
      QVERIFY(inSight(fields[firstInError]));
    }
    QCOMPARE(scene.snackbar(), snackbar);
    QCOMPARE(std::holds_alternative<SignupLoading>(scene.signupBloc.state()), sent);
    if (sent) {  // the blank name goes out empty and the server refuses it
      QVERIFY(waitUntil([&] { return !scene.snackbar().isEmpty(); }));
      QCOMPARE(scene.snackbar(), QStringLiteral("All fields are required"));
    }
  }

  // From the start page: sign up, a short code refused by the page, the code from the test control,
  // signed in on "/orders".
  void signUpVerifyAndLandSignedIn() {
    Scene scene;
    scene.router->go(QStringLiteral("/"));
    scene.router->push(QStringLiteral("/signup"));
    auto* signup = scene.page<SignupScreen>();
    QVERIFY(signup && signup->backButton()->isVisible());
    const QString email = QStringLiteral("fresh.owner@velto.test");
    type(signup->firstNameField(), QStringLiteral("Fresh"));
    type(signup->lastNameField(), QStringLiteral("Owner"));
    type(signup->emailField(), email);
    type(signup->passwordField(), QStringLiteral("secret1"));
    type(signup->confirmField(), QStringLiteral("secret1"));
    QCOMPARE(scene.notShown(QStringLiteral("signup_screen.png"),
                            {QStringLiteral("Welcome"), QStringLiteral("Fresh"), QStringLiteral("Owner"), email,
                             QStringLiteral("Sign up")}),
             QString());
    QTest::keyClick(signup->confirmField()->lineEdit(), Qt::Key_Return);
    QVERIFY(signup->signupButton()->isLoading());
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/email-verification"); }));
    auto* verify = scene.page<EmailVerificationScreen>();
    QVERIFY(verify);
    QCOMPARE(verify->findChild<QLabel*>(QStringLiteral("verificationEmail"))->text(), email);
    QVERIFY(verify->countdownLabel()->text().contains(QStringLiteral("04:5")));

    m_backend->clearJournal();
    // Refused by Enter on "Verify Account", empty and then short, the code takes the keyboard back,
    // read with its rule.
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    pressEnterOn(verify->verifyButton());
    QCOMPARE(shownError(verify->codeField()), QStringLiteral("required"));
    QVERIFY(keyboardOnError(verify->codeField()));
    type(verify->codeField(), QStringLiteral("12345"));
    pressEnterOn(verify->verifyButton());
    QCOMPARE(shownError(verify->codeField()), QStringLiteral("minLength"));
    QVERIFY(keyboardOnError(verify->codeField()));
    QVERIFY(!std::holds_alternative<SignupLoading>(scene.signupBloc.state()));
    QCOMPARE(
        scene.notShown(QStringLiteral("email_verification_screen.png"),
                       {QStringLiteral("Verification"), QStringLiteral("12345"), QStringLiteral("Verify Account")}),
        QString());

    const QJsonObject code = m_backend->otp(email, QStringLiteral("signup"));
    QCOMPARE(code.value(QStringLiteral("id")).toInteger(), verify->currentId());
    type(verify->codeField(), QString::number(code.value(QStringLiteral("code")).toInteger()).rightJustified(6, '0'));
    QCOMPARE(shownError(verify->codeField()), QString());
    QTest::keyClick(verify->verifyButton(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/orders"); }));
    QCOMPARE(scene.router->stackLocations(), QStringList{QStringLiteral("/orders")});
    QCOMPARE(scene.snackbar(), QStringLiteral("Email verified successfully"));
    const auto* signedIn = std::get_if<AuthenticationAuthenticated>(&scene.authBloc.state());
    QVERIFY(signedIn && signedIn->authData.accessToken && signedIn->authData.user);
    QCOMPARE(signedIn->authData.user->email, email);
    QCOMPARE(scene.services.secure.entries.value(StorageService::kAccessToken), *signedIn->authData.accessToken);
    QVERIFY(scene.signInLoadsDone());
  }

  // Without times the page counts five minutes from its opening and allows a new code after 60 s;
  // at zero the countdown turns into the expiry line; a refused new code changes nothing.
  void verificationCountdown() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    Scene scene;
    scene.router->go(QStringLiteral("/signup"));
    scene.router->push(QStringLiteral("/email-verification"),
                       ArgumentMap{{QStringLiteral("id"), 41}, {QStringLiteral("email"), kScreensOwner}});
    auto* verify = scene.page<EmailVerificationScreen>();
    QVERIFY(verify);
    QVERIFY(verify->countdownLabel()->text().contains(QStringLiteral("05:00s")));
    QVERIFY(!verify->resendButton()->isEnabled());
    verify->resend();  // inert
    QVERIFY(std::holds_alternative<SignupInitial>(scene.signupBloc.state()));
    clock.advance(61s);
    QVERIFY(verify->countdownLabel()->text().contains(QStringLiteral("03:59s")));
    QVERIFY(verify->resendButton()->isEnabled());
    clock.advance(240s);
    QVERIFY(verify->countdownLabel()->text().contains(EmailVerificationScreen::kExpired));
    QCOMPARE(scene.notShown(QStringLiteral("email_verification_expired.png"),
                            {EmailVerificationScreen::kExpired, verify->resendButton()->text()}),
             QString());

    // A refused new code (the stand-in knows no request 41) leaves the id and the countdown.
    verify->resend();
    QVERIFY(waitUntil([&] { return !scene.snackbar().isEmpty(); }));
    QCOMPARE(scene.snackbar(), QStringLiteral("Verification request not found"));
    QCOMPARE(verify->currentId(), qint64(41));  // a failed resend changes nothing
    QVERIFY(verify->countdownLabel()->text().contains(EmailVerificationScreen::kExpired));
  }

  // The reset through its three pages from the log-in page: a wrong code, the right one, the
  // confirmation's rule at once, the new password; back on "/login" with no reset token stored,
  // nothing typed left, and the new password signs in.
  void resetsPasswordThroughThePages() {
    Scene scene;
    scene.router->go(QStringLiteral("/login"));
    scene.router->push(QStringLiteral("/reset-password"));
    auto* emailPage = scene.page<ResetPasswordScreen>();
    QVERIFY(emailPage);
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    // Each page refused by Enter on its button takes the keyboard to its first field in error.
    pressEnterOn(emailPage->continueButton());
    QCOMPARE(shownError(emailPage->emailField()), QStringLiteral("required"));
    QVERIFY(keyboardOnError(emailPage->emailField()));
    type(emailPage->emailField(), QStringLiteral("owner@velto"));
    QCOMPARE(shownError(emailPage->emailField()), QStringLiteral("email"));
    QCOMPARE(
        scene.notShown(QStringLiteral("reset_password_screen.png"),
                       {QStringLiteral("Reset Password"), QStringLiteral("owner@velto"), QStringLiteral("Continue")}),
        QString());
    type(emailPage->emailField(), kScreensOwner);
    QTest::keyClick(emailPage->emailField()->lineEdit(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/reset-password-verify"); }));
    auto* codePage = scene.page<ResetPasswordVerifyScreen>();
    QVERIFY(codePage);
    QVERIFY(codePage->countdownLabel()->text().contains(QStringLiteral("03:00s")));
    pressEnterOn(codePage->verifyButton());
    QVERIFY(keyboardOnError(codePage->codeField()));

    type(codePage->codeField(), QStringLiteral("000001"));
    codePage->verify();
    QVERIFY(waitUntil([&] { return !scene.snackbar().isEmpty(); }));
    QCOMPARE(scene.snackbar(), QStringLiteral("Invalid verification code"));
    QVERIFY(waitUntil([&] { return std::holds_alternative<OTPSent>(scene.resetBloc.state()); }));
    QCOMPARE(scene.router->location(), QStringLiteral("/reset-password-verify"));
    QCOMPARE(scene.notShown(QStringLiteral("reset_password_verify_screen.png"),
                            {QStringLiteral("We have sent the verification code to your Email address"),
                             QStringLiteral("Verify OTP"), QStringLiteral("Invalid verification code")}),
             QString());

    const QJsonObject code = m_backend->otp(kScreensOwner, QStringLiteral("reset"));
    type(codePage->codeField(), QString::number(code.value(QStringLiteral("code")).toInteger()).rightJustified(6, '0'));
    QTest::keyClick(codePage->codeField()->lineEdit(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/enter-new-password"); }));
    QCOMPARE(scene.router->stackLocations(), QStringList{QStringLiteral("/enter-new-password")});
    QCOMPARE(scene.window.findChildren<EnterNewPasswordScreen*>().size(), 1);
    auto* passwordPage = scene.page<EnterNewPasswordScreen>();
    QVERIFY(passwordPage);

    const QString fresh = QStringLiteral("Fresh@2026");
    pressEnterOn(passwordPage->resetButton());
    QVERIFY(keyboardOnError(passwordPage->newPasswordField()));
    type(passwordPage->newPasswordField(), fresh);
    QCOMPARE(shownError(passwordPage->confirmField()), QStringLiteral("mustMatch"));
    pressEnterOn(passwordPage->resetButton());
    QVERIFY(keyboardOnError(passwordPage->confirmField()));
    QVERIFY(passwordPage->newPasswordField()->isObscured() && passwordPage->confirmField()->isObscured());
    QCOMPARE(scene.notShown(QStringLiteral("enter_new_password_screen.png"),
                            {QStringLiteral("Set New Password"), QStringLiteral("New Password"),
                             QStringLiteral("Confirm Password")}),
             QString());
    type(passwordPage->confirmField(), fresh);
    QCOMPARE(shownError(passwordPage->confirmField()), QString());
    QTest::keyClick(passwordPage->confirmField()->lineEdit(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/login"); }));
    // No success message (only the wrong code's may still be on screen).
    QVERIFY(scene.snackbar().isEmpty() || scene.snackbar() == QStringLiteral("Invalid verification code"));
    QVERIFY(!scene.services.secure.entries.contains(StorageService::kAccessToken));
    QCOMPARE(scene.resetBloc.passwordForm().value(ResetPasswordBloc::kNewPassword), QString());
    QCOMPARE(scene.resetBloc.otpForm().value(ResetPasswordBloc::kOtp), QString());

    LoginBloc login(scene.authRepo);
    login.add(LoginButtonPressed{kScreensOwner, fresh});
    QVERIFY(waitUntil([&] { return !std::holds_alternative<LoginLoading>(login.state()); }));
    QVERIFY(std::holds_alternative<LoginSuccess>(login.state()));

    // A later visit shows the address typed the last time.
    scene.router->push(QStringLiteral("/reset-password"));
    QVERIFY(scene.page<ResetPasswordScreen>());
    QCOMPARE(scene.page<ResetPasswordScreen>()->emailField()->text(), kScreensOwner);
    test::await(scene.authRepo.logout());
  }

  // The new-password page's back arrow leads to "/login", and the reset token goes with it.
  void leavingTheNewPasswordPageDropsTheToken() {
    Scene scene;
    scene.router->go(QStringLiteral("/login"));
    scene.router->push(QStringLiteral("/reset-password"));
    type(scene.page<ResetPasswordScreen>()->emailField(), kScreensOwner);
    scene.page<ResetPasswordScreen>()->submit();
    QVERIFY(waitUntil([&] { return scene.page<ResetPasswordVerifyScreen>() != nullptr; }));
    const QJsonObject code = m_backend->otp(kScreensOwner, QStringLiteral("reset"));
    type(scene.page<ResetPasswordVerifyScreen>()->codeField(),
         QString::number(code.value(QStringLiteral("code")).toInteger()).rightJustified(6, '0'));
    scene.page<ResetPasswordVerifyScreen>()->verify();
    QVERIFY(waitUntil([&] { return scene.page<EnterNewPasswordScreen>() != nullptr; }));
    QVERIFY(scene.services.secure.entries.contains(StorageService::kAccessToken));
    QTest::keyClick(scene.page<EnterNewPasswordScreen>()->backButton(), Qt::Key_Space);
    QCOMPARE(scene.router->location(), QStringLiteral("/login"));
    QVERIFY(waitUntil([&] { return !scene.services.secure.entries.contains(StorageService::kAccessToken); }));
  }
};

VELTO_TEST_CLASS(AccountScreensTest);
#include "account_screens_test.moc"
