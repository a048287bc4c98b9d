// Keyboard and assistive-technology access of the start page, the log-in page and the shell: the
// accessibility tree as a screen reader walks it, the Tab order, the snackbar's alert, and
// signing in with the keyboard alone against the stand-in.
#include "blocs/login_bloc/login_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "repositories/member_repo/member_repo.h"
#include "screens/landing/landing_screen.h"
#include "screens/login/login_screen.h"
#include "shell/app_drawer.h"
#include "shell/app_screens.h"
#include "shell/main_app.h"
#include "shell/router/app_router.h"
#include "support/a11y_fixture.h"
#include "support/backend_launcher.h"
#include "support/fake_clock.h"
#include "support/shell_fixture.h"
#include "support/shell_scene.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "top_level_window.h"
#include "widgets/accessibility.h"
#include "widgets/app_bar_actions.h"
#include "widgets/app_selection_sheet.h"
#include "widgets/custom_date_bottom_sheet.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/primary_button.h"
#include "widgets/search_line.h"
#include "widgets/shell_sources.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace velto;
using namespace velto::test;

namespace {

// The shell scene with a paid-up billing profile and plain pages for the products, the branch list,
// the reports, the activity log, bill history and the schedule, which these tests reach from the
// drawer but do not build.
void prepare(ShellScene& scene) {
  scene.billing.current = BillingProfileWatch::Status::Success;
  scene.router->setScreen(QStringLiteral("/products"), ShellScene::page(QStringLiteral("Products")));
  scene.router->setScreen(QStringLiteral("/select-branch"), ShellScene::page(QStringLiteral("Select Branch")));
  // built, but over state holders this scene lacks
  for (const char* path : {"/reports", "/activity-log", "/bill-history", "/materialized-view"}) {
    scene.router->setScreen(QString::fromLatin1(path), ShellScene::page(QString::fromLatin1(path)));
  }
}

// The application from its root view, as the engine starts it, at the start page.
struct StartedApp {
  FakeClock clock;
  FakeClock::Scope scope{clock};
  ShellWorld world{false};
  QWidget host;
  MainApp* app = nullptr;

  // Runs start-up (after pointing the endpoints where they should go) and waits for the start page.
  void start() {
    world.services = await(mainHelper(world.options()));
    host.resize(1280, 720);
    app = new MainApp(world.record(), world.store.messenger(), MainApp::appProviderLists, &host);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(app);
    activate(host);
    // As the program's window does while only the splash shows: the keyboard on the bare view.
    host.setFocus();
    clock.advance(AuthBloc::kStartupWait);
    QVERIFY(waitUntil([&] { return landing() && landing()->view() == LandingScreen::View::StartPage; }));
  }
  LandingScreen* landing() const { return app ? app->findChild<LandingScreen*>() : nullptr; }
};

// The log-in page on its own, with a page to go back to.
struct LoginPage {
  AuthDependencies deps;
  TestAuthBloc authBloc{deps};
  QStringList went;
  QWidget window;
  LoginScreen* screen = nullptr;

  LoginPage() {
    window.resize(1280, 720);
    LoginNavigation navigation{[this](const QString& to) { went << to; },
                               [this](const QString& to) { went << QStringLiteral("push ") + to; }, [] { return true; },
                               [this] { went << QStringLiteral("pop"); }};
    screen = new LoginScreen(deps.authRepo, authBloc, navigation, &window, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
  }
};

QStringList focusableNames(const AccessibleTree& tree) {
  QStringList names;
  for (QAccessibleInterface* node : tree.interactive()) {
    if (node->state().focusable) {
      names << node->text(QAccessible::Name);
    }
  }
  return names;
}

// The tree is sound and Tab visits exactly its interactive objects, in the tree's order.
void checkTreeAndTabOrder(QWidget& window, const QStringList& expected) {
  const AccessibleTree tree(&window);
  const QStringList faults = accessibilityFaults(tree);
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  QCOMPARE(interactiveNames(tree), expected);
  QCOMPARE(focusableNames(tree), expected);
  QCOMPARE(rotatedTo(tabCycle(&window), expected.first()), expected);
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }

  // The start page: the button and the two links, in reading order, the links read as links; the
  // brand image is named. Enter on "Log in" opens the log-in page.
  void startPage() {
    StartedApp started;
    started.start();
    if (QTest::currentTestFailed()) {
      return;
    }
    QWidget& host = started.host;
    // The start page takes the keyboard from the bare view: a screen reader starts on a control.
    QCOMPARE(QApplication::focusWidget(), started.landing()->createAccountButton());
    checkTreeAndTabOrder(host, {LandingScreen::kCreateAccount, LandingScreen::kLogIn, LandingScreen::kPrivacyPolicy});
    const AccessibleTree tree(&host);
    QVERIFY(tree.find(QAccessible::Link, LandingScreen::kLogIn));
    QVERIFY(tree.find(QAccessible::Link, LandingScreen::kPrivacyPolicy));
    QVERIFY(tree.find(QAccessible::PushButton, LandingScreen::kCreateAccount));
    QVERIFY(tree.find(QAccessible::Graphic, QStringLiteral("Velto")));

    started.landing()->logInLink()->setFocus(Qt::TabFocusReason);
    savePicture(host, QStringLiteral("start_page_focus.png"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return started.app->router().location() == QStringLiteral("/login"); }));
  }

  // The log-in page: the back button is "Back", the fields are named by their visible labels (not
  // their placeholders), the links and the password switch are reachable.
  void loginPage() {
    LoginPage page;
    activate(page.window);
    // Arriving on the page, the keyboard is in the e-mail field.
    QCOMPARE(QApplication::focusWidget(), page.screen->emailField());
    const QStringList expected{LoginScreen::kBack,
                               QStringLiteral("Email"),
                               QStringLiteral("Password"),
                               LoginScreen::kShowPassword,
                               QStringLiteral("Forgot password?"),
                               QStringLiteral("Log in"),
                               QStringLiteral("Sign up")};
    checkTreeAndTabOrder(page.window, expected);
    const AccessibleTree tree(&page.window);
    QAccessibleInterface* email = tree.find(QAccessible::EditableText, QStringLiteral("Email"));
    QVERIFY(email);
    QCOMPARE(email->text(QAccessible::Description), QStringLiteral("required"));
    QVERIFY(tree.find(QAccessible::Link, QStringLiteral("Sign up")));
    QVERIFY(tree.find(QAccessible::Link, QStringLiteral("Forgot password?")));

    // Enter goes from the e-mail to the password and submits there; the message is read with the
    // field.
    page.screen->emailField()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.screen->emailField(), Qt::Key_Return);  // to the password
    QCOMPARE(QApplication::focusWidget(), page.screen->passwordField());
    QTest::keyClick(page.screen->passwordField(), Qt::Key_Return);  // submits: both messages
    QCOMPARE(email->text(QAccessible::Description), LoginScreen::kEmailRequired);

    // Space on the back button and Enter on "Sign up" act.
    page.screen->backButton()->setFocus(Qt::TabFocusReason);
    savePicture(page.window, QStringLiteral("login_page_back_focus.png"));
    QTest::keyClick(page.screen->backButton(), Qt::Key_Space);
    page.screen->signUpLink()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.screen->signUpLink(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(page.went, (QStringList{QStringLiteral("pop"), QStringLiteral("/signup")}));

    // The password switch says what it will do.
    QAccessibleInterface* toggle = tree.find(LoginScreen::kShowPassword);
    QVERIFY(toggle);
    toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(page.screen->passwordField()->echoMode(), QLineEdit::Normal);
    QCOMPARE(toggle->text(QAccessible::Name), LoginScreen::kHidePassword);

    page.screen->emailField()->setFocus(Qt::TabFocusReason);
    savePicture(page.window, QStringLiteral("login_page_focus.png"));
  }

  // The snackbar is read out when it shows (an alert with its message) and is in the tree, as an
  // alert named by its message, for as long as it shows.
  void snackbarIsAnnounced() {
    FakeClock clock;
    FakeClock::Scope scope(clock);
    LoginPage page;
    activate(page.window);
    const QString message = QStringLiteral("Invalid email or password");
    AccessibilityEvents events;
    CustomSnackbar::show(&page.window, message, SnackbarType::error);
    CustomSnackbar* bar = CustomSnackbar::current(&page.window);
    QVERIFY(bar);
    QVERIFY(events.has(QAccessible::Alert, bar, message));
    QVERIFY(AccessibleTree(&page.window).find(QAccessible::AlertMessage, message));
    savePicture(page.window, QStringLiteral("login_page_snackbar.png"));

    clock.advance(std::chrono::milliseconds(CustomSnackbar::kDurationMs));
    QVERIFY(waitUntil([&] { return !AccessibleTree(&page.window).find(QAccessible::AlertMessage, message); }));
  }

  // The shell: every drawer entry, the branch card, the branch selector, the POS switch and the
  // app-bar actions in Tab order, named; the current entry selected; a section's state exposed
  // and changed from the keyboard; "&" read as "&"; the bell's count in its name.
  void shell() {
    ShellScene scene;
    prepare(scene);
    scene.branchBloc.emit(loadedBranches(false));
    scene.router->go(QStringLiteral("/orders"));
    activate(scene.window);
    AppDrawer* drawer = scene.drawer();
    QVERIFY(drawer);

    const QString card = QStringLiteral("Himalayan Java, Thamel, Restaurant");
    const QString branchName = QStringLiteral("Himalayan Java, Thamel");
    const QString bell = QStringLiteral("Notifications, 12 unread");
    const bool billing = AppConfig::enableBillingFeature();
    QStringList collapsed{card, "Orders", "Categories", "Products", "Collections", "Menu", "Properties"};
    if (AppConfig::inventory().isEnabled) {
      collapsed << QStringLiteral("Stock");
    }
    collapsed << AppDrawer::kFinanceSection << AppDrawer::kManagementSection << QStringLiteral("Branch Settings");
    if (billing) {
      collapsed << QStringLiteral("POS Mode");
    }
    collapsed << branchName << bell << AppBarActions::kProfileName;
    checkTreeAndTabOrder(scene.window, collapsed);

    AccessibleTree tree(&scene.window);
    QAccessibleInterface* orders = tree.find(QAccessible::ListItem, QStringLiteral("Orders"));
    QVERIFY(orders);
    QVERIFY(orders->state().selectable);
    QVERIFY(orders->state().selected);
    QVERIFY(!tree.find(QAccessible::ListItem, QStringLiteral("Products"))->state().selected);
    QAccessibleInterface* finance = tree.find(QAccessible::PushButton, AppDrawer::kFinanceSection);
    QVERIFY(finance);
    QVERIFY(finance->state().expandable);
    QVERIFY(finance->state().collapsed);
    QVERIFY(!finance->state().expanded);
    if (billing) {
      QVERIFY(tree.find(QAccessible::CheckBox, QStringLiteral("POS Mode"))->state().checkable);
    }
    QVERIFY(tree.find(QAccessible::PushButton, bell));

    // Space opens the section, the state follows and Tab now reaches its entries.
    AccessibilityEvents events;
    DrawerTile* header = drawer->tile(AppDrawer::kFinanceSection);
    header->setFocus(Qt::TabFocusReason);
    QTest::keyClick(header, Qt::Key_Space);
    QVERIFY(drawer->isSectionExpanded(AppDrawer::kFinanceSection));
    QVERIFY(finance->state().expanded);
    bool stateEvent = false;
    for (const auto& seen : events.seen) {
      stateEvent = stateEvent || (seen.type == QAccessible::StateChanged && seen.object == header);
    }
    QVERIFY(stateEvent);
    QStringList financeEntries{"Reports", "Finance", "Materialized View", "Activity Log"};
    if (billing) {
      financeEntries.prepend(QStringLiteral("Bill History"));
    }
    QStringList expanded = collapsed;
    const qsizetype management = expanded.indexOf(AppDrawer::kManagementSection);
    expanded = expanded.mid(0, management) + financeEntries + expanded.mid(management);
    checkTreeAndTabOrder(scene.window, expanded);

    // Enter on an entry navigates; the keyboard stays on the entry through the drawer's rebuild.
    DrawerTile* products = drawer->tile(QStringLiteral("Products"));
    products->setFocus(Qt::TabFocusReason);
    QTest::keyClick(products, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return drawer->selectedLabel() == QStringLiteral("Products"); }));
    QCOMPARE(focusedName(), QStringLiteral("Products"));
    QVERIFY(AccessibleTree(&scene.window).find(QAccessible::ListItem, QStringLiteral("Products"))->state().selected);
    savePicture(scene.window, QStringLiteral("shell_focus.png"));

    // The badge's count follows the watch.
    scene.count.count = 3;
    Q_EMIT scene.count.countChanged();
    QVERIFY(AccessibleTree(&scene.window).find(QAccessible::PushButton, QStringLiteral("Notifications, 3 unread")));
  }

  // Without a selected branch the selector reads "Select Branch..." and opens the branch list.
  void selectBranchCard() {
    ShellScene scene;
    prepare(scene);
    scene.branchBloc.emit(loadedBranches(false, false));
    scene.router->go(QStringLiteral("/orders"));
    activate(scene.window);
    QApplication::processEvents();
    QAccessibleInterface* selector =
        AccessibleTree(&scene.window).find(QAccessible::PushButton, AppDrawer::kSelectBranch);
    QVERIFY(selector);
    QVERIFY(selector->state().focusable);
    auto* widget = qobject_cast<QWidget*>(selector->object());
    widget->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widget, Qt::Key_Return);
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/select-branch"); }));
  }

  // A selection sheet's rows are check boxes named by their labels; Space toggles the focused one
  // and the keyboard stays on it.
  void selectionSheetRows() {
    QWidget window;
    window.resize(800, 600);
    AppSelectionSheet<QString>::Options options;
    options.title = QStringLiteral("Categories");
    options.items = {QStringLiteral("Bakery"), QStringLiteral("Drinks & Juices"), QStringLiteral("Momo")};
    options.labelBuilder = [](const QString& item) { return item; };
    auto* sheet = new AppSelectionSheet<QString>(options, 600, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(sheet);
    activate(window);
    const AccessibleTree tree(&window);
    QStringList faults = accessibilityFaults(tree);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QAccessibleInterface* drinks = tree.find(QAccessible::CheckBox, QStringLiteral("Drinks & Juices"));
    QVERIFY(drinks);
    QVERIFY(!drinks->state().checked);

    auto* cell = qobject_cast<QWidget*>(drinks->object());
    cell->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cell, Qt::Key_Space);
    QVERIFY(waitUntil([&] { return sheet->tempSelectedItems() == QList<QString>{QStringLiteral("Drinks & Juices")}; }));
    QCOMPARE(focusedName(), QStringLiteral("Drinks & Juices"));
    QAccessibleInterface* again =
        AccessibleTree(&window).find(QAccessible::CheckBox, QStringLiteral("Drinks & Juices"));
    QVERIFY(again && again->state().checked);
    QVERIFY(AccessibleTree(&window).find(QAccessible::PushButton, QStringLiteral("Clear All")));
  }

  // The date sheet from the keyboard: a preset is a radio button that shows its selection; in the
  // day grid the arrows move (into the next month too) and Enter picks the day.
  void dateSheetFromKeyboard() {
    QWidget window;
    window.resize(800, 700);
    auto* sheet = new CustomDateBottomSheet({}, 700, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(sheet);
    activate(window);
    const QStringList faults = accessibilityFaults(AccessibleTree(&window));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

    auto* today = qobject_cast<QAbstractButton*>(sheet->presetTile(CustomDateBottomSheet::Preset::today));
    today->setFocus(Qt::TabFocusReason);
    QTest::keyClick(today, Qt::Key_Return);
    QVERIFY(sheet->isPresetSelected(CustomDateBottomSheet::Preset::today));
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(today);
    QCOMPARE(tile->role(), QAccessible::RadioButton);
    QVERIFY(tile->state().selected);

    QWidget* grid = sheet->calendar();
    grid->setFocus(Qt::TabFocusReason);
    const QDate month = sheet->focusedMonth().date();
    const QDate first(month.year(), month.month(), 1);
    QTest::keyClick(grid, Qt::Key_Return);  // the 1st
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Space);  // the 9th
    QCOMPARE(sheet->selectedStart()->date(), first);
    QCOMPARE(sheet->selectedEnd()->date(), first.addDays(8));
    QCOMPARE(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Description),
             QLocale(QLocale::English, QLocale::UnitedStates).toString(first.addDays(8), QLocale::LongFormat));
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(grid, Qt::Key_Down);  // five weeks on: the next month
    }
    QCOMPARE(sheet->focusedMonth().date().month(), first.addMonths(1).month());
  }

  // The kit's text fields are named by their visible label (the hint only without one), read
  // their message with them, and the password eye says what it does. A search field made on its
  // screen (with a parent from the start) is read as a field by its spoken name, its glyph not at all.
  void kitTextFields() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    CustomTextField::Options named;
    named.label = QStringLiteral("Branch Name *");
    named.hint = QStringLiteral("Enter the branch name");
    named.validator = [](const QString& text) -> std::optional<QString> {
      return text.isEmpty() ? std::optional<QString>(QStringLiteral("Branch name is required")) : std::nullopt;
    };
    auto* name = new CustomTextField(named, &window);
    CustomTextField::Options secret;
    secret.hint = QStringLiteral("Password");
    secret.isPassword = true;
    auto* password = new CustomTextField(secret, &window);
    QLineEdit* search =
        kit::searchLine(QStringLiteral("Search categories..."), QStringLiteral("Search categories"), &window);
    layout->addWidget(name);
    layout->addWidget(password);
    layout->addWidget(search);
    activate(window);
    const AccessibleTree tree(&window);
    const QStringList faults = accessibilityFaults(tree);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QCOMPARE(interactiveNames(tree),
             (QStringList{QStringLiteral("Branch Name"), QStringLiteral("Password"), QStringLiteral("Show password"),
                          QStringLiteral("Search categories")}));
    QCOMPARE(tree.find(QStringLiteral("Search categories")), QAccessible::queryAccessibleInterface(search));
    QCOMPARE(QAccessible::queryAccessibleInterface(search)->role(), QAccessible::EditableText);
    QVERIFY(!name->validate());
    QCOMPARE(QAccessible::queryAccessibleInterface(name->lineEdit())->text(QAccessible::Description),
             QStringLiteral("Branch name is required"));
    password->visibilityButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(password->visibilityButton(), Qt::Key_Return);
    QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(QAccessible::queryAccessibleInterface(password->visibilityButton())->text(QAccessible::Name),
             QStringLiteral("Hide password"));
  }

  // A read-only field that Tab reaches is read as a read-only text: its name, the text it shows as
  // its value (and through the text interface, which a screen reader reads an entry by) and the
  // "read only" state; a change of what it shows is read too.
  void readOnlyFieldsAreReadWithTheirValue_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("line field") << QStringLiteral("line");
    QTest::newRow("line field made while read") << QStringLiteral("line made while read");
    QTest::newRow("multi-line field") << QStringLiteral("multi");
    QTest::newRow("value label") << QStringLiteral("label");
    // Named before it became a Tab stop, while assistive technology listens (Qt keeps the reading
    // it made then).
    QTest::newRow("value label named first") << QStringLiteral("label named first");
  }
  void readOnlyFieldsAreReadWithTheirValue() {
    QFETCH(QString, kind);
    const bool wasActive = QAccessible::isActive();
    const auto restore = qScopeGuard([wasActive] { QAccessible::setActive(wasActive); });
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    before->setAccessibleName(QStringLiteral("Before"));
    layout->addWidget(before);
    QWidget* reader = nullptr;
    std::function<void(const QString&)> show;
    if (kind.startsWith(QLatin1String("line")) || kind == QLatin1String("multi")) {
      if (kind == QLatin1String("line made while read")) {
        QAccessible::setActive(true);
      }
      CustomTextField::Options options;
      options.label = QStringLiteral("Currency");
      options.readOnly = true;
      options.maxLines = kind == QLatin1String("multi") ? 3 : 1;
      auto* field = new CustomTextField(options, &window);
      layout->addWidget(field);
      reader = field->lineEdit() ? static_cast<QWidget*>(field->lineEdit()) : static_cast<QWidget*>(field->textEdit());
      show = [field](const QString& text) { field->setText(text); };
    } else {
      auto* label = new QLabel(&window);
      layout->addWidget(label);
      if (kind == QLatin1String("label named first")) {
        QAccessible::setActive(true);
      }
      label->setAccessibleName(QStringLiteral("Currency"));
      a11y::readOnlyText(label);
      reader = label;
      show = [label](const QString& text) { label->setText(text); };
    }
    show(QStringLiteral("NPR"));
    activate(window);
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), reader);
    for (const QString& value : {QStringLiteral("NPR"), QStringLiteral("INR")}) {
      show(value);
      QAccessibleInterface* read = QAccessible::queryAccessibleInterface(reader);
      QVERIFY(read);
      QCOMPARE(read->role(), QAccessible::EditableText);
      QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Currency"));
      QCOMPARE(read->text(QAccessible::Value), value);
      QVERIFY(read->textInterface());
      QCOMPARE(read->textInterface()->text(0, read->textInterface()->characterCount()), value);
      QVERIFY(read->state().readOnly);
      QVERIFY(!read->state().editable);
      QVERIFY(read->state().focusable);
      QVERIFY(read->state().focused);
    }
  }

  // The application's window is a frame named by its title.
  void mainWindowIsFrame() {
    runner::TopLevelWindow window;
    QVERIFY(window.openWindow(QStringLiteral("Velto Business"), QPoint(10, 10), QSize(1280, 720)));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(window.nativeWindow());
    QVERIFY(node);
    QCOMPARE(node->role(), QAccessible::Window);
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Velto Business"));
  }

  // The window comes back to the front (another window of the program, such as the photo's file
  // dialog, was closed; the user switched back to it): the control that had the keyboard keeps it,
  // also when it is on a sheet the application put over the whole window, beside the hosted view,
  // rather than the view's first control behind the sheet getting it.
  void windowBackKeepsTheKeyboard() {
    runner::TopLevelWindow window;
    QVERIFY(window.openWindow(QStringLiteral("Velto Business"), QPoint(10, 10), QSize(1280, 720)));
    QWidget* native = window.nativeWindow();
    auto* view = new QWidget();
    auto* column = new QVBoxLayout(view);
    column->addWidget(new QPushButton(QStringLiteral("By Status"), view));
    column->addWidget(new QPushButton(QStringLiteral("Profile"), view));
    window.embedChild(view);
    auto* sheet = new QWidget(native);  // over the whole window, as the root navigator places it
    sheet->setGeometry(native->rect());
    auto* sheetColumn = new QVBoxLayout(sheet);
    auto* upload = new QPushButton(QStringLiteral("Upload Photo"), sheet);
    sheetColumn->addWidget(upload);
    QVERIFY(window.showNormal());
    QVERIFY(QTest::qWaitForWindowActive(native));
    sheet->show();
    sheet->raise();
    for (QPushButton* focused : {upload, view->findChildren<QPushButton*>().at(1)}) {
      focused->setFocus(Qt::TabFocusReason);
      QCOMPARE(QApplication::focusWidget(), focused);
      QWidget dialog;  // a window of its own, as the file dialog is
      dialog.resize(400, 300);
      activate(dialog);
      QVERIFY(QApplication::focusWidget() != focused);
      dialog.hide();
      native->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(native));
      QCOMPARE(focusedName(), focused->text());
    }
  }

  // From the start page to signed in with the keyboard alone: Tab to "Log in", Enter, type the
  // e-mail, Tab, type the password, Enter.
  void signInWithKeyboardAlone() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    StartedApp started;
    backend.applyToEnvironment();
    started.start();
    if (QTest::currentTestFailed()) {
      return;
    }
    QWidget& host = started.host;

    int tabs = 0;
    while (focusedName() != LandingScreen::kLogIn && tabs < 10) {
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &host;
      QTest::keyClick(target, Qt::Key_Tab);
      ++tabs;
    }
    QCOMPARE(focusedName(), LandingScreen::kLogIn);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return started.app->router().location() == QStringLiteral("/login"); }));
    QVERIFY(waitUntil([] { return focusedName() == QStringLiteral("Email"); }));

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("owner@velto.test"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("Password"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Velto@123"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    AuthBloc& auth = started.app->providers().read<AuthBloc>();
    QVERIFY(waitUntil([&] { return std::holds_alternative<AuthenticationAuthenticated>(auth.state()); },
                      std::chrono::seconds(20)));
    QVERIFY(waitUntil([&] { return started.app->router().location() != QStringLiteral("/login"); }));
    QCOMPARE(backend.journal(QStringLiteral("Login")).size(), 1);
    // Still signed in once the work the sign-in started has settled.
    QTest::qWait(500);
    QVERIFY(std::holds_alternative<AuthenticationAuthenticated>(auth.state()));
    QVERIFY(started.app->router().location() != QStringLiteral("/"));
    BackendLauncher::clearEnvironment();
  }
};

VELTO_TEST_CLASS(AccessibilityTest);
#include "a11y_test.moc"
