// The log-in page: validation (and where it leaves the keyboard), the server's sentence in a snackbar,
// and its picture.
#include "screens/login/login_screen.h"
#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/login_bloc/login_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/notification_repo/notification_repo.h"
#include "repositories/profile_repo/user_repo.h"
#include "support/accessible_tree.h"
#include "support/auth_fixture.h"
#include "support/await.h"
#include "support/picture.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/custom_snackbar.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace velto;
using velto::test::waitUntil;

namespace {
// A log-in screen in a shown window, over its own set of services. Members are destroyed before
// the base, so the window goes while the repositories and blocs handed to the screen still exist;
// the route list is declared before the window and outlives it, since the navigation callbacks
// append to it.
struct LoginPage : test::AuthStack {
  QStringList went;
  QWidget window;
  LoginScreen* screen = nullptr;

  LoginPage() {
    window.resize(1280, 720);
    // The first callback records the bare route and the second puts "push " before it, so a test
    // can tell "/orders" from "push /orders".
    LoginNavigation navigation{[this](const QString& to) { went << to; },
                               [this](const QString& to) { went << QStringLiteral("push ") + to; },
                               [] { return false; }, [] {}};
    screen = new LoginScreen(authRepo, authBloc, navigation, &window, &window);
    screen->setGeometry(window.rect());
    window.show();
  }
  // Sets the texts directly and sends nothing; the caller submits the form by a key or by
  // submit().
  void type(const QString& email, const QString& password) {
    screen->emailField()->setText(email);
    screen->passwordField()->setText(password);
  }
};
}  // namespace

class LoginScreenTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The page is drawn with the application's theme, as the application applies it at start.
  void initTestCase() { AppTheme::apply(*qApp); }
  // Each case is sent by Enter, on the button or in the password field; a refused form takes the
  // keyboard to its first field in error, which reads its message with its name.
  void validatesAsTyped_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enterInPassword");
    QTest::addColumn<QString>("emailMessage");
    QTest::addColumn<QString>("passwordMessage");
    // Both messages are expected at once: the check does not stop at the first bad field.
    QTest::newRow("empty") << ""
                           << "" << false << LoginScreen::kEmailRequired << LoginScreen::kPasswordRequired;
    QTest::newRow("no dot in domain") << "a@velto"
                                      << "secret1" << true << LoginScreen::kEmailInvalid << "";
    QTest::newRow("one-letter ending") << "a@velto.t"
                                       << "secret1" << false << LoginScreen::kEmailInvalid << "";
    // "secret" has six characters and passes, while "12345" in the last row has five and is
    // refused, so the two rows pin the limit from both sides.
    QTest::newRow("dots and plus") << "first.last+pos@mail.velto.np"
                                   << "secret" << false << ""
                                   << "";
    // The blanks are not trimmed away before the check; the address without them would be valid.
    QTest::newRow("blank around") << " a@velto.test "
                                  << "secret1" << true << LoginScreen::kEmailInvalid << "";
    QTest::newRow("five characters") << "a@velto.test"
                                     << "12345" << false << "" << LoginScreen::kPasswordTooShort;
  }
  void validatesAsTyped() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, enterInPassword);
    QFETCH(QString, emailMessage);
    QFETCH(QString, passwordMessage);
    LoginPage page;
    // Keyboard focus belongs to the active window, so without this step the focusWidget() check
    // below would have nothing reliable to read.
    QApplication::setActiveWindow(&page.window);
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    page.type(email, password);
    QWidget* pressed = enterInPassword ? static_cast<QWidget*>(page.screen->passwordField())
                                       : static_cast<QWidget*>(page.screen->loginButton());
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, Qt::Key_Return);
    // A hidden label counts as no message, whatever text it still holds.
    QCOMPARE(page.screen->emailError()->isVisible() ? page.screen->emailError()->text() : QString(), emailMessage);
    QCOMPARE(page.screen->passwordError()->isVisible() ? page.screen->passwordError()->text() : QString(),
             passwordMessage);
    const bool valid = emailMessage.isEmpty() && passwordMessage.isEmpty();
    // A valid form must be in the loading state right after the key press, and a refused one must
    // not be. For "dots and plus" both messages are empty, so loading is expected.
    QCOMPARE(std::holds_alternative<LoginLoading>(page.screen->loginBloc().state()), valid);
    if (!valid) {
      // The email field comes first when both are wrong: the "empty" row expects focus there,
      // "five characters" in the password field.
      QLineEdit* first = emailMessage.isEmpty() ? page.screen->passwordField() : page.screen->emailField();
      QCOMPARE(QApplication::focusWidget(), first);
      QCOMPARE(test::focusedDescription(), emailMessage.isEmpty() ? passwordMessage : emailMessage);
    }
  }

  // A wrong password: the server's sentence in an error snackbar, the form kept, no sign-in. A
  // correct one: UserLoggedIn once and "/orders".
  void serverSentenceInSnackbarThenSignIn() {
    VELTO_REQUIRE_BACKEND();
    test::BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    // The addresses are set before the page and its services are built, so that they are in place
    // for whatever reads them.
    backend.applyToEnvironment();
    LoginPage page;
    page.type(QStringLiteral("owner@velto.test"), QStringLiteral("not-the-password"));
    page.screen->submit();
    // Checked with no wait in between: the button has to be busy as soon as submit() returns.
    QVERIFY(page.screen->loginButton()->isLoading());
    page.screen->submit();  // a second press while busy sends nothing
    QVERIFY(waitUntil([&] { return CustomSnackbar::current(&page.window) != nullptr; }));
    QCOMPARE(CustomSnackbar::current(&page.window)->message(), QStringLiteral("Invalid email or password"));
    QCOMPARE(CustomSnackbar::current(&page.window)->type(), SnackbarType::error);
    QVERIFY(!page.screen->loginButton()->isLoading());
    QCOMPARE(page.screen->emailField()->text(), QStringLiteral("owner@velto.test"));
    QVERIFY(!page.services.secure.entries.contains(StorageService::kAccessToken));
    QVERIFY(std::holds_alternative<AuthInitial>(page.authBloc.state()));
    // Two submits but one Login in the journal shows that the second was dropped. This is counted
    // before the correct password is sent, which would add another.
    QCOMPARE(backend.journal(QStringLiteral("Login")).size(), 1);

    // Only the password is replaced; the email is the one the failed attempt left in the form.
    page.screen->passwordField()->setText(QStringLiteral("Velto@123"));
    page.screen->submit();
    QVERIFY(waitUntil([&] { return !page.went.isEmpty(); }));
    // Comparing the whole list also catches a second navigation or a pushed route.
    QCOMPARE(page.went, QStringList{QStringLiteral("/orders")});
    QVERIFY(std::holds_alternative<AuthenticationAuthenticated>(page.authBloc.state()));
    test::BackendLauncher::clearEnvironment();
  }

  // The sign-in screen with the password's field message shown, and without any: the message is
  // visible in the first picture only, where its label is drawn.
  void picture() {
    LoginPage page;
    page.screen->submit();  // shows the two field messages
    // Fills in the email and leaves the password empty, so the password message is the one that
    // must still be showing.
    page.type(QStringLiteral("owner@velto.test"), QString());
    // Lets the event loop run, so that layout and painting are done before the window is grabbed.
    QTest::qWait(50);
    QVERIFY(page.screen->passwordError()->isVisible());
    QVERIFY(!page.screen->passwordError()->text().isEmpty());
    const QImage withMessage = page.window.grab().toImage();
    LoginPage clean;
    QTest::qWait(50);
    QVERIFY(!clean.screen->passwordError()->isVisible() || clean.screen->passwordError()->text().isEmpty());
    const QImage withoutMessage = clean.window.grab().toImage();

    // The same rectangle is compared in both pictures, which makes sense only if their sizes
    // match.
    QCOMPARE(withMessage.size(), withoutMessage.size());
    QVERIFY(test::distinctColours(withMessage) > 1);
    // The label's position is relative to its parent, while the picture covers the whole window,
    // so it is mapped to window coordinates.
    const QRect message(page.screen->passwordError()->mapTo(&page.window, QPoint(0, 0)),
                        page.screen->passwordError()->size());
    // The grabbed image is in device pixels and widget geometry is not. At a ratio of 2, a label
    // at (100, 300) sized 200 by 20 covers the pixels from (200, 600), 400 by 40.
    const qreal scale = withMessage.devicePixelRatio();
    const QRect pixels(message.topLeft() * scale, message.size() * scale);
    QVERIFY(test::distinctColours(withMessage, pixels) > 1);  // text is drawn there
    // Limited to the label's area because the pages also differ in the email field, which would
    // make a comparison of whole pictures pass without any message.
    QVERIFY(test::differIn(withMessage, withoutMessage, pixels));

    // The temporary directory is used when the variable is not set. The folder is created first,
    // as saving an image does not create it.
    const QString dir = qEnvironmentVariable("VELTO_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/auth");
    QDir().mkpath(dir);
    QVERIFY(withMessage.save(dir + QStringLiteral("/login_screen.png")));
    QVERIFY(withoutMessage.save(dir + QStringLiteral("/login_screen_clean.png")));
  }
};

VELTO_TEST_CLASS(LoginScreenTest);
#include "login_screen_test.moc"
