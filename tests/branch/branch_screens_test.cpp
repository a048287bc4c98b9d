// The branch pages over hand-set state holders: the form's country rules, the selection list's
// texts and the details page's sections and refusals.
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/branch_detail_bloc/branch_detail_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "branch_fakes.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/services/connectivity_service.h"
#include "repositories/member_repo/member_repo.h"
#include "screens/branch/branch_creation_screen.h"
#include "screens/branch/branch_details_screen.h"
#include "screens/branch/branch_selection_screen.h"
#include "screens/branch/branch_type_bottom_sheet.h"
#include "shell/router/app_router.h"
#include "support/accessible_tree.h"
#include "support/await.h"
#include "support/picture.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/kit_buttons.h"
#include "widgets/permission_dialog.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace velto;
using namespace velto::test;

namespace {

class TestBranchBloc : public BranchBloc {
 public:
  using BranchBloc::BranchBloc;
  using BranchBloc::emit;
};

class TestBranchDetailBloc : public BranchDetailBloc {
 public:
  using BranchDetailBloc::BranchDetailBloc;
  using BranchDetailBloc::emit;
};

// The API host as the connectivity probe sees it: a loopback listener.
struct ReachableHost {
  QTcpServer server;
  ReachableHost() { server.listen(QHostAddress::LocalHost); }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())); }
};

// The main endpoint of a scene: a loopback listener that closes every connection at once, so that a
// request of the pages fails at once. Never the build's default endpoint: in a full run another
// suite's stand-in may be starting there, and a request to it waits for as long as it takes.
struct RefusingEndpoint {
  QTcpServer server;
  RefusingEndpoint() {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        socket->abort();
        socket->deleteLater();
      }
    });
    qputenv("VELTO_API_URL", QStringLiteral("http://127.0.0.1:%1/graphql").arg(server.serverPort()).toUtf8());
  }
  ~RefusingEndpoint() { qunsetenv("VELTO_API_URL"); }
};

struct ScreenScene : RepoBase {
  RefusingEndpoint endpoint;
  ReachableHost api;
  FakeChannel network{store.messenger(), QStringLiteral("velto/connectivity")};
  std::unique_ptr<ConnectivityService> connectivity;
  FakeBranchRepo repo{graphql, store.storage()};
  TestBranchBloc branches{repo};
  TestBranchDetailBloc detail{repo};
  MemberRepo memberRepo{graphql};
  RbacBloc rbac{memberRepo, RbacService()};
  Providers providers;
  QWidget window;
  std::unique_ptr<AppRouter> router;
  std::unique_ptr<AppContext> context;

  ScreenScene() {
    repo.types = {branchType(1, "Restaurant", "RESTAURANT"), branchType(2, "Mart", "MART")};
    repo.countries = {country(1, "Nepal", "NPR", "+977"), country(2, "India", "INR", "+91")};
    providers.addValue<BranchBloc>(branches);
    providers.addValue<BranchDetailBloc>(detail);
    providers.addValue<RbacBloc>(rbac);
    network.on(QStringLiteral("check"), [](const QVariant&) { return QVariant(QStringList{"ethernet"}); });
    network.on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
    connectivity = std::make_unique<ConnectivityService>(store.messenger(), api.url());
    providers.addValue<ConnectivityService>(*connectivity);
    waitUntil([&] { return connectivity->isOnline(); });  // its first check ends before the scene can
    window.resize(1280, 720);
    router = std::make_unique<AppRouter>(providers, window);
    context = std::make_unique<AppContext>(AppContext{providers, *router, window});
    window.show();
  }
  ~ScreenScene() {
    waitUntil([&] { return std::holds_alternative<BranchDetailInitial>(detail.state()); });
  }

  template <typename T>
  T* place(std::unique_ptr<T> screen) {
    screen->setParent(&window);
    screen->setGeometry(window.rect());
    screen->show();
    return screen.release();
  }
  BranchCreationScreen* form(std::optional<BranchTypeModel> type, std::optional<BranchModel> branch) {
    auto* screen = place(std::make_unique<BranchCreationScreen>(*context, type, branch));
    waitUntil([&] { return screen->countryField()->comboBox()->count() == repo.countries.size(); });
    return screen;
  }
};

BranchModel storedBranch() {
  BranchModel branch;
  branch.id = 7;
  branch.name = QStringLiteral("Lakeside Mart");
  branch.branchTypeId = 2;
  branch.countryId = 2;
  branch.address = QStringLiteral("Not provided");
  branch.phone = QStringLiteral("98000000012");
  branch.description = QStringLiteral("No description provided");
  return branch;
}

void choose(BranchCreationScreen* form, const QString& countryName) {
  QComboBox* combo = form->countryField()->comboBox();
  const int index = combo->findText(countryName);
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
}

}  // namespace

class BranchScreensTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }

  // Creating: each choice of country clears the phone and shows that country's prefix and currency.
  void createClearsPhoneOnCountry() {
    ScreenScene scene;
    BranchCreationScreen* form = scene.form(branchType(1, "Restaurant", "RESTAURANT"), std::nullopt);
    QCOMPARE(form->badgeText(), QStringLiteral("RESTAURANT"));
    QCOMPARE(form->submitButton()->text(), BranchCreationScreen::kCreateButton);
    QCOMPARE(form->currencyText(), BranchCreationScreen::kNoCountry);
    QVERIFY(!form->phoneField()->prefix());
    form->form()->control("phone")->setValue("9800000001");
    choose(form, "Nepal");
    QCOMPARE(form->form()->control("phone")->value(), QString());
    QCOMPARE(form->currencyText(), QStringLiteral("NPR"));
    // The read-only Currency box is a Tab stop read with the currency it shows.
    auto* currency = form->findChild<QLabel*>(QStringLiteral("branch_currency"));
    QVERIFY(currency && (currency->focusPolicy() & Qt::TabFocus));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(currency);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Currency"));
    QCOMPARE(read->text(QAccessible::Value), QStringLiteral("NPR"));
    QVERIFY(read->textInterface() && read->textInterface()->text(0, -1) == QStringLiteral("NPR"));
    QVERIFY(read->state().readOnly && !read->state().editable);
    QCOMPARE(form->phoneField()->prefix(), std::optional<QString>("+977"));
    form->form()->control("phone")->setValue("9800000001");
    choose(form, "India");
    QCOMPARE(form->form()->control("phone")->value(), QString());
    QCOMPARE(form->phoneField()->prefix(), std::optional<QString>("+91"));
  }

  // Editing starts from the branch's own values; the placeholders of the server read as empty;
  // a stored phone longer than ten is shown whole and refused; the phone is kept on a change of
  // country while it is still the stored one.
  void editStartsFromTheBranch() {
    ScreenScene scene;
    BranchCreationScreen* form = scene.form(std::nullopt, storedBranch());
    QCOMPARE(form->title(), BranchCreationScreen::kEditTitle);
    QCOMPARE(form->submitButton()->text(), BranchCreationScreen::kUpdateButton);
    QCOMPARE(form->countryField()->comboBox()->currentText(), QStringLiteral("India"));
    QCOMPARE(form->currencyText(), QStringLiteral("INR"));
    QVERIFY(waitUntil([&] { return form->badgeText() == QStringLiteral("MART"); }));
    QCOMPARE(form->field("address")->text(), QString());
    QCOMPARE(form->field("description")->text(), QString());
    QCOMPARE(form->phoneField()->text(), QStringLiteral("98000000012"));

    await(form->submit());
    QVERIFY(!scene.repo.calls.contains("edit"));
    QCOMPARE(form->field("address")->shownError(), std::optional<QString>("Address is required"));
    QCOMPARE(form->phoneField()->shownError(), std::optional<QString>("Phone number cannot exceed 10 digits"));
    QVERIFY(!form->field("description")->shownError());

    choose(form, "Nepal");
    QCOMPARE(form->phoneField()->text(), QStringLiteral("98000000012"));  // still the stored phone
    form->form()->control("phone")->setValue("9811111111");
    choose(form, "India");  // back to the stored country: kept
    QCOMPARE(form->phoneField()->text(), QStringLiteral("9811111111"));
    choose(form, "Nepal");
    QCOMPARE(form->phoneField()->text(), QString());
  }

  // A branch without a country does not get one by guess: the user must choose.
  void editWithoutCountryAsksForOne() {
    ScreenScene scene;
    BranchModel branch = storedBranch();
    branch.countryId.reset();
    branch.address = QStringLiteral("Lakeside, Pokhara");
    branch.phone = QStringLiteral("9800000001");
    BranchCreationScreen* form = scene.form(std::nullopt, branch);
    QCOMPARE(form->form()->control("countryId")->value(), QString());
    QCOMPARE(form->countryField()->comboBox()->currentIndex(), -1);
    QCOMPARE(form->currencyText(), BranchCreationScreen::kNoCountry);
    await(form->submit());
    QVERIFY(!scene.repo.calls.contains("edit"));
    QCOMPARE(form->countryField()->shownError(), std::optional<QString>("Required"));
    choose(form, "Nepal");
    scene.repo.editAnswer = QJsonObject{{"id", 7}};
    await(form->submit());
    QVERIFY(waitUntil([&] { return scene.repo.calls.contains("edit"); }));
    QCOMPARE(scene.repo.sentCountry, 1);
  }

  // A refused form takes the keyboard from its button to the first field in error, in Tab order, read
  // with its error; nothing is sent.
  void aRefusedFormTakesTheKeyboardToItsFirstError_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("withCountry");
    QTest::addColumn<QString>("focused");  // the accessible name of the control given the keyboard
    QTest::addColumn<QString>("error");
    QTest::newRow("new, nothing typed") << false << true << "Branch Name"
                                        << "Branch name is required";
    QTest::newRow("edit, no country") << true << false << "Country"
                                      << "Required";
    QTest::newRow("edit, no address, long phone") << true << true << "Address"
                                                  << "Address is required";
  }
  void aRefusedFormTakesTheKeyboardToItsFirstError() {
    QFETCH(bool, edit);
    QFETCH(bool, withCountry);
    QFETCH(QString, focused);
    QFETCH(QString, error);
    ScreenScene scene;
    BranchModel branch = storedBranch();
    if (!withCountry) {
      branch.countryId.reset();
    }
    BranchCreationScreen* form =
        scene.form(edit ? std::nullopt : std::optional(branchType(1, "Restaurant", "RESTAURANT")),
                   edit ? std::optional(branch) : std::nullopt);
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    form->submitButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->submitButton(), Qt::Key_Return);
    QVERIFY2(waitUntil([&] { return test::focusedName() == focused; }), qPrintable(test::focusedName()));
    QCOMPARE(test::focusedDescription(), error);
    QVERIFY(!scene.repo.calls.contains("edit") && !scene.repo.calls.contains("create"));
  }

  // Without the countries the country-derived parts stay blank even with a country set.
  void noCountriesLoaded() {
    ScreenScene scene;
    scene.repo.countries.clear();
    BranchCreationScreen* form = scene.form(std::nullopt, storedBranch());
    QVERIFY(waitUntil([&] { return std::holds_alternative<BranchDetailInitial>(scene.detail.state()); }));
    QCOMPARE(form->currencyText(), BranchCreationScreen::kNoCountry);
    QVERIFY(!form->phoneField()->prefix());
  }

  // The selection list: the current branch marked "Active", the fallbacks for missing texts.
  void selectionCards() {
    ScreenScene scene;
    BranchModel first;
    first.id = 1;
    first.address = QString();
    first.phone = QString();
    BranchModel second = storedBranch();
    second.address = QStringLiteral("Lakeside, Pokhara");
    second.phone = QStringLiteral("9800000001");
    auto* screen = scene.place(std::make_unique<BranchSelectionScreen>(*scene.context));
    QCOMPARE(screen->view(), BranchSelectionScreen::View::Spinner);
    // The page asked for the list when it opened; the scene's endpoint refuses it.
    QVERIFY(waitUntil([&] { return std::holds_alternative<BranchError>(scene.branches.state()); }));
    scene.branches.emit(BranchLoaded{{first, second}, second, {}, {}, false});
    QCOMPARE(screen->view(), BranchSelectionScreen::View::List);
    const QList<CardButton*> cards = screen->cards();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0]->accessibleName(), QStringLiteral("Branch"));
    QCOMPARE(cards[0]->findChild<QLabel*>("branch_card_address")->text(), BranchSelectionScreen::kNoAddress);
    QVERIFY(!cards[0]->findChild<QLabel*>("branch_card_phone"));
    QVERIFY(!cards[0]->findChild<QLabel*>("branch_active_badge"));
    QVERIFY(cards[0]->findChild<QLabel*>("branch_switch_mark"));
    QVERIFY(cards[1]->findChild<QLabel*>("branch_active_badge"));
    QCOMPARE(cards[1]->findChild<QLabel*>("branch_card_phone")->text(), QStringLiteral("9800000001"));

    scene.branches.emit(BranchError{QStringLiteral("Failed to fetch branches")});
    QCOMPARE(screen->view(), BranchSelectionScreen::View::Error);
    QCOMPARE(screen->errorText(), QStringLiteral("Failed to fetch branches"));
    // Retry asks for the list again: the holder loads (the spinner) and fails again without a server.
    auto* retry = screen->findChild<PrimaryButton*>(QStringLiteral("select_branch_retry"));
    QVERIFY(retry && retry->isVisible());
    QSignalSpy asked(&scene.branches, &BlocBase::stateChanged);
    retry->click();
    QVERIFY(waitUntil([&] { return asked.count() >= 2 && screen->view() == BranchSelectionScreen::View::Error; }));
    scene.branches.emit(BranchLoaded{});
    QCOMPARE(screen->view(), BranchSelectionScreen::View::Empty);
    QVERIFY(screen->createButton()->isInteractive());
    scene.repo.calls.clear();
    screen->createButton()->click();
    QVERIFY(waitUntil(
        [&] { return QApplication::activeModalWidget() || scene.window.findChild<BranchTypeBottomSheet*>(); }));
    QVERIFY(scene.repo.calls.contains("types"));  // the sheet asked for the types first
  }

  // The type sheet while the types load, at both window sizes: a 28 px spinner in the middle of the
  // sheet's width, where the first type stands once they are in.
  void typeSheetWhileTypesLoad() {
    ScreenScene scene;
    for (const QSize& size : {QSize(1280, 720), QSize(1600, 900)}) {
      scene.window.resize(size);
      QWidget* from = scene.place(std::make_unique<QWidget>());
      showBranchTypeBottomSheet(*scene.context, from);
      BranchTypeBottomSheet* sheet = nullptr;
      QVERIFY(waitUntil([&] {
        sheet = scene.window.findChild<BranchTypeBottomSheet*>();
        return sheet && sheet->isVisible() && sheet->tiles().size() == 2 &&
               std::holds_alternative<BranchDetailInitial>(scene.detail.state());
      }));
      QApplication::processEvents();
      const int firstTypeTop = sheet->tiles().first()->mapTo(sheet, QPoint(0, 0)).y();

      scene.detail.emit(BranchDetailLoading{});
      QVERIFY(sheet->showsSpinner());
      QApplication::processEvents();
      const QList<AppLoadingIndicator*> spinners = sheet->findChildren<AppLoadingIndicator*>();
      QCOMPARE(spinners.size(), 1);
      AppLoadingIndicator* spinner = spinners.first();
      QVERIFY(spinner->isVisible());
      QCOMPARE(spinner->size(), QSize(28, 28));
      const QPoint at = spinner->mapTo(sheet, QPoint(0, 0));
      QCOMPARE(at.y(), firstTypeTop);
      QVERIFY(qAbs(at.x() + 14 - sheet->width() / 2) <= 1);
      holdSpinners(scene.window);
      savePicture(scene.window, QStringLiteral("branch"),
                  QStringLiteral("branch_type_sheet_loading_%1x%2.png").arg(size.width()).arg(size.height()), 300);

      scene.detail.emit(BranchDetailInitial{scene.repo.types, scene.repo.countries});
      QCOMPARE(sheet->tiles().size(), 2);
      ModalSheet::of(sheet)->pop();
      QVERIFY(waitUntil([&] { return !scene.window.findChild<BranchTypeBottomSheet*>(); }));
      delete from;
    }
  }

  // The type sheet is a sheet of choices: it opens with the keyboard on the first type, not on its
  // Close; when the types are still loading as it opens, the keyboard goes to the first type once
  // they show (unless the user moved it meanwhile).
  void typeSheetOpensOnTheFirstType_data() {
    QTest::addColumn<bool>("held");
    QTest::newRow("types held") << true;
    QTest::newRow("types loading") << false;
  }
  void typeSheetOpensOnTheFirstType() {
    QFETCH(bool, held);
    ScreenScene scene;
    scene.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    const auto focusedName = [] {
      return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QStringLiteral("<none>");
    };
    auto* from = scene.place(std::make_unique<QPushButton>(QStringLiteral("New Branch")));
    from->setFocus();
    BranchTypeBottomSheet* sheet = nullptr;
    if (held) {
      // As the page opens it: the types read again as it opens (the tiles drawn anew), held meanwhile.
      scene.detail.emit(BranchDetailInitial{scene.repo.types, scene.repo.countries});
      scene.repo.calls.clear();
      showBranchTypeBottomSheet(*scene.context, from);
      QVERIFY(waitUntil([&] {
        sheet = scene.window.findChild<BranchTypeBottomSheet*>();
        return sheet && sheet->isVisible() && scene.repo.calls.contains("settings") &&
               std::holds_alternative<BranchDetailInitial>(scene.detail.state());
      }));
      QApplication::processEvents();
      QVERIFY(!sheet->showsSpinner());
    } else {
      scene.detail.emit(BranchDetailLoading{});
      sheet = new BranchTypeBottomSheet(*scene.context);
      ResponsiveModalUtil::open(from, sheet);
      QVERIFY(waitUntil([&] { return sheet->isVisible(); }));
      QVERIFY(sheet->showsSpinner());
      QCOMPARE(focusedName(), QStringLiteral("Close"));
      scene.detail.emit(BranchDetailInitial{scene.repo.types, scene.repo.countries});
      QVERIFY(waitUntil([&] { return sheet->tiles().size() == 2 && sheet->tiles().first()->isVisible(); }));
    }
    QVERIFY2(waitUntil([&] { return QApplication::focusWidget() == sheet->tiles().first(); }),
             qPrintable(focusedName()));
    QCOMPARE(focusedName(), QStringLiteral("Restaurant"));
    QVERIFY(a11y::isSelectable(sheet->tiles().first()) && !a11y::isSelected(sheet->tiles().first()));

    // Types read again while the user has moved the keyboard: it stays where the user put it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* chosenByUser = QApplication::focusWidget();
    QCOMPARE(chosenByUser, static_cast<QWidget*>(sheet->tiles().at(1)));
    QTest::keyClick(chosenByUser, Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("Close"));
    scene.detail.emit(BranchDetailLoading{});
    scene.detail.emit(BranchDetailInitial{scene.repo.types, scene.repo.countries});
    QApplication::processEvents();
    QCOMPARE(focusedName(), QStringLiteral("Close"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !scene.window.findChild<BranchTypeBottomSheet*>(); }));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(from));
  }

  void typeSubtitles_data() {
    QTest::addColumn<QVariant>("shortDescription");
    QTest::addColumn<QVariant>("description");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << QVariant("Cafes") << QVariant("Long") << "Cafes";
    QTest::newRow("long") << QVariant() << QVariant("Long") << "Long";
    QTest::newRow("neither") << QVariant() << QVariant() << "Create a new restaurant branch";
  }
  void typeSubtitles() {
    QFETCH(QVariant, shortDescription);
    QFETCH(QVariant, description);
    QFETCH(QString, shown);
    BranchTypeModel type = branchType(1, "Restaurant", "RESTAURANT");
    if (shortDescription.isValid()) {
      type.shortDescription = shortDescription.toString();
    }
    if (description.isValid()) {
      type.description = description.toString();
    }
    QCOMPARE(BranchTypeBottomSheet::subtitleOf(type), shown);
  }

  // Without the permission (also while it loads) both menu entries open the refusal and nothing
  // else; sections appear only with their data.
  void detailsRefusesWithoutPermission() {
    ScreenScene scene;
    BranchModel branch = storedBranch();
    branch.description = QString();
    branch.latitude = 27.0;
    auto* screen = scene.place(std::make_unique<BranchDetailsScreen>(*scene.context, branch));
    QVERIFY(!screen->findChild<QWidget*>("branch_details_description"));
    QVERIFY(!screen->findChild<QWidget*>("branch_details_location"));
    // Each detail is a Tab stop read as a read-only text: its caption, then the value it shows (once).
    const QList<QLabel*> values = screen->findChildren<QLabel*>(QStringLiteral("info_value"));
    QVERIFY(!values.isEmpty());
    for (QLabel* value : values) {
      QVERIFY(value->focusPolicy() & Qt::TabFocus);
      QAccessibleInterface* read = QAccessible::queryAccessibleInterface(value);
      QCOMPARE(read->text(QAccessible::Value), value->text());
      QVERIFY(!read->text(QAccessible::Name).isEmpty() && read->text(QAccessible::Name) != value->text());
      QCOMPARE(read->text(QAccessible::Description), QString());
      QVERIFY(read->state().readOnly && !read->state().editable);
    }
    QVERIFY(!screen->canManage());
    await(screen->deleteBranch());
    QVERIFY(scene.window.findChild<PermissionDialog*>());
    QVERIFY(!scene.repo.calls.contains("delete"));
  }

  // The logo from the server is fetched over http(s) only: an address that names a file on this
  // machine shows nothing. A picture the user picked stays, whatever the server's logo is.
  void logoPickerTakesWebAddressesOnly() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QImage logo(8, 8, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(path));

    LogoPicker fromServer;
    fromServer.setNetworkUrl(QUrl::fromLocalFile(path).toString());
    QTest::qWait(50);
    QVERIFY(!fromServer.hasImage());
    QCOMPARE(fromServer.accessibleName(), QStringLiteral("Add Logo"));

    LogoPicker picked;
    QSignalSpy changes(&picked, &LogoPicker::imageChanged);
    picked.setLocalPath(path);
    QVERIFY(picked.hasImage());
    QCOMPARE(picked.accessibleName(), QStringLiteral("Branch Logo"));
    picked.setNetworkUrl(QStringLiteral("http://127.0.0.1:9/logo.png"));
    QTest::qWait(50);
    QVERIFY(picked.hasImage());
    QCOMPARE(changes.size(), 1);
  }

  void coordinates_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << 27.0 << "27.0";
    QTest::newRow("fraction") << 85.3123 << "85.3123";
    QTest::newRow("negative") << -0.5 << "-0.5";
  }
  void coordinates() {
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(BranchDetailsScreen::formatCoordinate(value), shown);
  }
};

VELTO_TEST_CLASS(BranchScreensTest);
#include "branch_screens_test.moc"
