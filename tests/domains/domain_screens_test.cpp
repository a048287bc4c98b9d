// The domain screens and the branch settings page, driven in the running application against the
// stand-in's demo: what they show, what they send and what lands on the stand-in.
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/domain_bloc/domain_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/network/app_config.h"
#include "core/services/branch_settings_service.h"
#include "core/services/storage_preferences.h"
#include "screens/branch_settings/branch_settings_screen.h"
#include "screens/domains/domain_screen.h"
#include "screens/domains/edit_domain_screen.h"
#include "shell/app_drawer.h"
#include "shell/router/app_router.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/fake_channel.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_buttons.h"
#include "widgets/list_page.h"
#include "widgets/permission_gate.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace velto;
using namespace velto::test;

namespace {

constexpr qint64 kDomainRestaurant = 1;
constexpr qint64 kDomainMart = 2;

// The application with the stand-in's remote settings (every feature on), the browser a fake.
class DomainAppWorld : public AppWorld {
 public:
  explicit DomainAppWorld(const QString& email = QStringLiteral("owner@velto.test"))
      : AppWorld(Options{.standInSettings = true, .promotionShown = true, .email = email}),
        browser(store.messenger(), QStringLiteral("velto/url_launcher")) {
    browser.on(QStringLiteral("launch"), [](const QVariant&) { return QVariant(true); });
    browser.on(QStringLiteral("canLaunch"), [](const QVariant&) { return QVariant(true); });
  }

  bool choose(qint64 branchId) {
    return AppWorld::choose(branchId) &&
           waitUntil([this] { return std::holds_alternative<RbacSuccess>(providers().read<RbacBloc>().state()); });
  }
  template <typename T>
  T* open(const QString& location) {
    app->router().go(location);
    return waitShown<T>();
  }
  // The domains page opened and showing the branch's two seeded domains; null if they did not come.
  DomainScreen* openSeededDomains() {
    auto* list = open<DomainScreen>(QStringLiteral("/domains"));
    return list && waitUntil([&] { return list->cards().size() == 2; }) ? list : nullptr;
  }
  // Branch settings opened and done looking up the branch; null if it did not come.
  BranchSettingsScreen* openBranchSettings() {
    auto* settings = open<BranchSettingsScreen>(QStringLiteral("/branch-settings"));
    return settings && waitUntil([&] { return !settings->isLoading(); }) ? settings : nullptr;
  }
  template <typename T>
  T* waitShown() {
    T* screen = nullptr;
    waitUntil([&] { return (screen = shown<T>()) != nullptr; });
    return screen;
  }
  void picture(const QString& name) { savePicture(*host, QStringLiteral("domains"), name); }
  QStringList launched() const {
    QStringList urls;
    for (const auto& call : browser.calls()) {
      if (call.first == QLatin1String("launch")) {
        urls << call.second.toMap().value(QStringLiteral("url")).toString();
      }
    }
    return urls;
  }

  FakeChannel browser;
};

void typeInto(QLineEdit* line, const QString& text) {
  line->setFocus();
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Backspace);
  QTest::keyClicks(line, text);
}

DomainCard* cardNamed(DomainScreen* screen, const QString& name) {
  for (DomainCard* card : screen->cards()) {
    if (card->domain().domainName == name) {
      return card;
    }
  }
  return nullptr;
}

QStringList domainNamesOf(BackendLauncher& backend, qint64 branchId) {
  QStringList names;
  for (const QJsonValue& record :
       backend.control("GET", QStringLiteral("/records/branchDomains"))["records"].toArray()) {
    if (record[QStringLiteral("branchId")].toInteger() == branchId) {
      names << record[QStringLiteral("domainName")].toString();
    }
  }
  return names;
}

// Lets the requests the application has under way come back before the test tears it down: a
// request still pending then would never resume its caller. Waits until the stand-in's journal
// stops growing (at most five seconds).
void settleDomainWorld(BackendLauncher& backend) {
  qsizetype seen = -1;
  for (int round = 0; round < 25; ++round) {
    const qsizetype now = backend.journal().size();
    if (now == seen) {
      return;
    }
    seen = now;
    QTest::qWait(200);
  }
}

// Refuses every write of the switch, as a store that cannot be written does.
class RefusingBranchSettings : public BranchSettingsService {
 public:
  using BranchSettingsService::BranchSettingsService;
  QCoro::Task<> setNotificationsEnabled(qint64, qint64, bool) override {
    throw std::runtime_error("the preferences file could not be written");
    co_return;
  }
};

}  // namespace

class DomainScreensTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }
  void cleanup() { BackendLauncher::clearEnvironment(); }

  // The list from the drawer: search, the browser, the copy, the menus; then an add (refused when
  // blank, sent trimmed with the suffix), an edit and a delete, each landing on the stand-in.
  void domainsAreListedAddedEditedAndDeleted() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    DomainAppWorld world;
    QVERIFY(world.startAtBranchSelection());
    QVERIFY(world.choose(kDomainRestaurant));
    AppDrawer* drawer = world.shown<AppDrawer>();
    QVERIFY(drawer);
    QVERIFY2(drawer->destinationLabels().contains(QStringLiteral("Domains")),
             qPrintable(drawer->destinationLabels().join(u',')));
    auto* list = world.openSeededDomains();
    QVERIFY(list);
    const QString primary = QStringLiteral("veltorestaurant.velto.example.com");
    const QString custom = QStringLiteral("order.veltorestaurant.example.com");
    QVERIFY(waitUntil([&] { return list->addGate() && list->addGate()->isGranted(); }));
    world.picture(QStringLiteral("domains_list.png"));
    QCOMPARE(cardNamed(list, primary)->menuEntries(),
             (QStringList{QStringLiteral("Edit"), QStringLiteral("Copy URL")}));
    QCOMPARE(cardNamed(list, custom)->menuEntries(),
             (QStringList{QStringLiteral("Edit"), QStringLiteral("Copy URL"), QStringLiteral("Delete")}));
    QCOMPARE(cardNamed(list, primary)->accessibleName(), primary + QStringLiteral(", Primary, Added Date: 01/05/2026"));
    // Each card's menu button says whose actions it holds.
    for (const QString& domain : {primary, custom}) {
      auto* menu = cardNamed(list, domain)->findChild<QToolButton*>(QStringLiteral("domain_menu"));
      QVERIFY(menu);
      QCOMPARE(menu->accessibleName(), QStringLiteral("Actions for ") + domain);
    }

    // The search: capitals find lower case; a leading blank is part of the text searched for.
    typeInto(list->searchField(), QStringLiteral("ORDER."));
    QCOMPARE(list->cards().size(), 1);
    typeInto(list->searchField(), QStringLiteral(" order"));
    QCOMPARE(list->list()->view(), ListPage::View::Empty);
    typeInto(list->searchField(), QString());
    QCOMPARE(list->cards().size(), 2);

    // A tap opens the browser; a browser that fails is told. Copy puts the bare name on the clipboard.
    pressEnter(cardNamed(list, primary));
    QVERIFY(waitUntil([&] { return world.launched() == QStringList{QStringLiteral("https://") + primary}; }));
    world.browser.failNext(QStringLiteral("launch"), 1);
    pressEnter(cardNamed(list, custom));
    QVERIFY(world.snackbarSays(QStringLiteral("Could not launch https://") + custom));
    cardNamed(list, custom)->choose(QStringLiteral("Copy URL"));
    QCOMPARE(QApplication::clipboard()->text(), custom);
    QVERIFY(world.snackbarSays(QStringLiteral("Domain URL copied to clipboard")));

    // Add: a blank name is refused on the screen; a typed one goes out trimmed with the suffix.
    pressEnter(list->addButton());
    auto* form = world.waitShown<EditDomainScreen>();
    QVERIFY(form && !form->isEditing());
    QCOMPARE(form->suffixBox()->text(), EditDomainScreen::storeDomainSuffix());
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == form->nameField()->lineEdit(); }));
    world.picture(QStringLiteral("domain_add.png"));
    typeInto(form->nameField()->lineEdit(), QStringLiteral("   "));
    pressEnter(form->submitButton());
    QVERIFY(waitUntil([&] { return form->nameField()->shownError() == EditDomainScreen::kRequired; }));
    QVERIFY(backend.journal(QStringLiteral("InsertBranchDomain")).isEmpty());
    typeInto(form->nameField()->lineEdit(), QStringLiteral(" menu "));
    pressEnter(form->submitButton());
    QVERIFY(waitUntil([&] { return world.shown<EditDomainScreen>() == nullptr; }));
    QVERIFY(world.snackbarSays(DomainBloc::kSaved));
    const QString menu = QStringLiteral("menu") + EditDomainScreen::storeDomainSuffix();
    QVERIFY(domainNamesOf(backend, kDomainRestaurant).contains(menu));
    QVERIFY(waitUntil([&] { return cardNamed(list, menu) != nullptr; }));

    // Edit: the field shows the name without the suffix; the new name goes out with it.
    cardNamed(list, menu)->choose(QStringLiteral("Edit"));
    form = world.waitShown<EditDomainScreen>();
    QVERIFY(form && form->isEditing());
    QCOMPARE(form->nameField()->text(), QStringLiteral("menu"));
    world.picture(QStringLiteral("domain_edit.png"));
    typeInto(form->nameField()->lineEdit(), QStringLiteral("dinner"));
    QTest::keyClick(form->nameField()->lineEdit(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.shown<EditDomainScreen>() == nullptr; }));
    QVERIFY(world.snackbarSays(DomainBloc::kUpdated));
    const QString dinner = QStringLiteral("dinner") + EditDomainScreen::storeDomainSuffix();
    QVERIFY(domainNamesOf(backend, kDomainRestaurant).contains(dinner));
    // A name that does not end with the suffix is shown whole.
    cardNamed(list, custom)->choose(QStringLiteral("Edit"));
    form = world.waitShown<EditDomainScreen>();
    QVERIFY(form);
    QCOMPARE(form->nameField()->text(), custom);
    pressEnter(form->backButton());
    QVERIFY(waitUntil([&] { return world.shown<DomainScreen>() == list; }));

    // Delete: the dialog (focus inside); cancel keeps it, Delete removes it.
    QVERIFY(waitUntil([&] { return cardNamed(list, dinner) != nullptr; }));
    cardNamed(list, dinner)->choose(QStringLiteral("Delete"));
    AppConfirmDialog* dialog = world.waitShown<AppConfirmDialog>();
    QVERIFY(dialog);
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    world.picture(QStringLiteral("domain_delete_dialog.png"));
    pressEnter(dialog->cancelButton());
    QVERIFY(waitUntil([&] { return world.shown<AppConfirmDialog>() == nullptr; }));
    QVERIFY(domainNamesOf(backend, kDomainRestaurant).contains(dinner));
    // Chosen twice in one turn and confirmed twice: one question, one deletion.
    DomainCard* dinnerCard = cardNamed(list, dinner);
    QCOMPARE(pressTwiceAndConfirm([&] { dinnerCard->choose(QStringLiteral("Delete")); }), 1);
    QVERIFY(world.snackbarSays(DomainBloc::kDeleted));
    QCOMPARE(backend.journal(QStringLiteral("DeleteBranchDomain")).size(), 1);
    QVERIFY(!domainNamesOf(backend, kDomainRestaurant).contains(dinner));
    QVERIFY(waitUntil([&] { return list->cards().size() == 2; }));
    settleDomainWorld(backend);
  }

  // A double click on a card opens the browser once.
  void aDoubleClickOnACardOpensTheBrowserOnce() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    DomainAppWorld world;
    QVERIFY(world.startAtBranchSelection());
    QVERIFY(world.choose(kDomainRestaurant));
    auto* list = world.openSeededDomains();
    QVERIFY(list);
    const QString primary = QStringLiteral("veltorestaurant.velto.example.com");
    doubleClickOn(cardNamed(list, primary));
    QVERIFY(waitUntil([&] { return !world.launched().isEmpty(); }));
    QTest::qWait(200);  // a second opening, when the second press made one, is asked for by now
    QCOMPARE(world.launched(), QStringList{QStringLiteral("https://") + primary});
    settleDomainWorld(backend);
  }

  // A save the stand-in made but whose answer was lost is sent again with its key and makes one
  // domain; a save made whose list then fails is told as saved, and the add page closes.
  void aSavedDomainIsNeverMadeTwice() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    DomainAppWorld world;
    QVERIFY(world.startAtBranchSelection());
    QVERIFY(world.choose(kDomainRestaurant));
    auto* list = world.openSeededDomains();
    QVERIFY(list);
    world.app->router().push(QStringLiteral("/edit-domain"));
    auto* form = world.waitShown<EditDomainScreen>();
    QVERIFY(form);

    backend.addFault(QJsonObject{{"operation", "InsertBranchDomain"}, {"kind", "commitThenDrop"}});
    typeInto(form->nameField()->lineEdit(), QStringLiteral("retry"));
    pressEnter(form->submitButton());
    QVERIFY(waitUntil([&] { return !form->submitButton()->isLoading() && !world.snackbar().isEmpty(); }));
    QVERIFY(world.shown<EditDomainScreen>() == form);
    pressEnter(form->submitButton());
    QVERIFY(waitUntil([&] { return world.shown<EditDomainScreen>() == nullptr; }));
    const QString retry = QStringLiteral("retry") + EditDomainScreen::storeDomainSuffix();
    QCOMPARE(domainNamesOf(backend, kDomainRestaurant).count(retry), 1);
    const QJsonArray sent = backend.journal(QStringLiteral("InsertBranchDomain"));
    QVERIFY(sent.size() >= 2);
    const auto keyOf = [](const QJsonValue& entry) {
      return entry[QStringLiteral("variables")][QStringLiteral("input")][QStringLiteral("idempotencyKey")].toString();
    };
    QVERIFY(!keyOf(sent[0]).isEmpty());
    for (const QJsonValue& entry : sent) {
      QCOMPARE(keyOf(entry), keyOf(sent[0]));
    }

    world.app->router().push(QStringLiteral("/edit-domain"));
    form = world.waitShown<EditDomainScreen>();
    QVERIFY(form);
    backend.addFault(QJsonObject{{"operation", "ListDomains"}, {"kind", "graphqlError"}, {"message", "List down"}});
    typeInto(form->nameField()->lineEdit(), QStringLiteral("late"));
    pressEnter(form->submitButton());
    QVERIFY(waitUntil([&] { return world.shown<EditDomainScreen>() == nullptr; }));
    QVERIFY(world.snackbarSays(DomainBloc::kSaved + QStringLiteral(". List down")));
    QVERIFY(domainNamesOf(backend, kDomainRestaurant)
                .contains(QStringLiteral("late") + EditDomainScreen::storeDomainSuffix()));
    settleDomainWorld(backend);
  }

  // The switch is kept per user and per branch; the sections follow the role and the flags; the
  // devices tile leads on when the branch has a billing profile and asks for one when it has not.
  void branchSettingsKeepTheSwitchPerUserAndBranch() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    DomainAppWorld world;
    QVERIFY(world.startAtBranchSelection());
    QVERIFY(world.choose(kDomainRestaurant));
    auto* settings = world.openBranchSettings();
    QVERIFY(settings);
    QVERIFY(waitUntil([&] {
      AppDrawer* drawer = world.shown<AppDrawer>();
      return drawer && drawer->selectedLabels().contains(QStringLiteral("Branch Settings"));
    }));
    QStringList owner{QStringLiteral("NOTIFICATIONS"), QStringLiteral("TAX & BILLING (v1.0.5)"),
                      QStringLiteral("HARDWARE & INTEGRATIONS")};
    QVERIFY(waitUntil([&] { return settings->sectionTitles() == owner; }));
    QVERIFY(settings->tile(QStringLiteral("Billing Profile")) && settings->tile(QStringLiteral("POS Devices")));
    QCOMPARE(settings->tile(QStringLiteral("Billing Manual")) != nullptr, !AppConfig::billingManualUrl().isEmpty());
    world.picture(QStringLiteral("branch_settings.png"));

    const qint64 ownerId = await(world.store.storage().getUserId()).value_or(0);
    QVERIFY(ownerId > 0);
    QVERIFY(settings->notificationSwitch()->isChecked());
    pressSpace(settings->notificationSwitch());
    QVERIFY(!settings->notificationSwitch()->isChecked());
    QVERIFY(waitUntil([&] {
      return world.store.storage().preferences().getBool(BranchSettingsService::notificationsKey(ownerId, 1)) ==
             std::optional<bool>(false);
    }));
    QVERIFY(!await(BranchSettingsService::instance().getNotificationsEnabled(ownerId, kDomainRestaurant)));
    QVERIFY(await(BranchSettingsService::instance().getNotificationsEnabled(ownerId + 1, kDomainRestaurant)));

    // A refused write puts the switch back and says so.
    RefusingBranchSettings refusing(world.store.storage().preferences());
    BranchSettingsService::setInstance(&refusing);
    pressSpace(settings->notificationSwitch());
    QVERIFY(world.snackbarSays(BranchSettingsScreen::kSaveFailed));
    QVERIFY(!settings->notificationSwitch()->isChecked());
    BranchSettingsService::setInstance(nullptr);

    // The restaurant has a billing profile: "POS Devices" opens its devices.
    pressEnter(settings->tile(QStringLiteral("POS Devices")));
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/devices")); }),
             qPrintable(world.app->router().location()));
    QVERIFY(world.shown<AppDrawer>() == nullptr ||
            world.shown<AppDrawer>()->selectedLabels().contains(QStringLiteral("Branch Settings")));

    // The mart: its own switch is on; it has no profile, so the dialog offers the set-up.
    world.branches().add(SelectBranch{kDomainMart});
    QVERIFY(waitUntil([&] { return world.branches().selectedBranchId() == kDomainMart; }));
    world.app->router().go(QStringLiteral("/orders"));
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")) && !world.shown<BranchSettingsScreen>(); }));
    settings = world.openBranchSettings();
    QVERIFY(settings);
    QVERIFY(settings->notificationSwitch()->isChecked());
    QVERIFY(waitUntil([&] { return settings->tile(QStringLiteral("POS Devices")) != nullptr; }));
    pressEnter(settings->tile(QStringLiteral("POS Devices")));
    AppConfirmDialog* dialog = world.waitShown<AppConfirmDialog>();
    QVERIFY(dialog);
    QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    world.picture(QStringLiteral("branch_settings_profile_required.png"));
    pressEnter(dialog->confirmButton());
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/setup-branch-billing-profile")); }),
             qPrintable(world.app->router().location()));
    settleDomainWorld(backend);
  }

  // A first load that fails shows its whole sentence and "Try Again", which works twice in a row.
  void aFailedFirstLoadIsToldWholeAndRetried() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    DomainAppWorld world;
    QVERIFY(world.startAtBranchSelection());
    QVERIFY(world.choose(kDomainRestaurant));
    const QString down = QStringLiteral("The domain service is down for maintenance");
    backend.addFault(
        QJsonObject{{"operation", "ListDomains"}, {"kind", "graphqlError"}, {"message", down}, {"failNext", 2}});
    auto* list = world.open<DomainScreen>(QStringLiteral("/domains"));
    QVERIFY(list && waitUntil([&] { return list->showsFailure(); }));
    auto* failure = list->findChild<QWidget*>(QStringLiteral("domains_failure"));
    QVERIFY(failure);
    auto* message = failure->findChild<QLabel*>(QStringLiteral("domains_error"));
    QVERIFY(message);
    QCOMPARE(message->text(), down);
    QTest::qWait(100);
    world.picture(QStringLiteral("domains_failed.png"));
    // The sentence is laid out whole: as high as its lines at its width, and on one line when it fits.
    QVERIFY2(message->height() >= message->heightForWidth(message->width()),
             qPrintable(QStringLiteral("%1 high, %2 needed")
                            .arg(message->height())
                            .arg(message->heightForWidth(message->width()))));
    QVERIFY(message->width() >= message->fontMetrics().horizontalAdvance(down));
    pressEnter(list->tryAgainButton());
    QVERIFY(waitUntil([&] { return backend.journal(QStringLiteral("ListDomains")).size() >= 2; }));
    QVERIFY(waitUntil([&] { return list->showsFailure(); }));
    pressEnter(list->tryAgainButton());
    QVERIFY(waitUntil([&] { return list->cards().size() == 2; }));
    QVERIFY(!list->showsFailure());
    settleDomainWorld(backend);
  }

  // "POS Devices" pressed twice while the profile is looked up asks once and opens one set-up page.
  void aDoublePressOnPosDevicesAsksOnce() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    DomainAppWorld world;
    QVERIFY(world.startAtBranchSelection());
    QVERIFY(world.choose(kDomainMart));
    auto* settings = world.openBranchSettings();
    QVERIFY(settings);
    QVERIFY(waitUntil([&] { return settings->tile(QStringLiteral("POS Devices")) != nullptr; }));
    backend.addFault(QJsonObject{
        {"endpoint", "billing"}, {"operation", "GetBranchBillingProfile"}, {"delayMs", 600}, {"always", true}});
    QCOMPARE(pressTwiceAndConfirm([&] { pressEnter(settings->tile(QStringLiteral("POS Devices"))); }), 1);
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/setup-branch-billing-profile")); }),
             qPrintable(world.app->router().location()));
    QTest::qWait(300);
    world.app->router().pop();
    QVERIFY2(waitUntil([&] { return world.at(QStringLiteral("/branch-settings")); }),
             qPrintable(world.app->router().location()));
    backend.clearFaults();
    settleDomainWorld(backend);
  }

  // A member who is no owner sees the switch and the printers only.
  void staffSeeNoBillingSection() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    DomainAppWorld world(QStringLiteral("manager@velto.test"));
    QVERIFY(world.start());
    // A member of one branch lands on its board.
    QVERIFY(waitUntil([&] { return world.at(QStringLiteral("/orders")); }, std::chrono::seconds(20)));
    QVERIFY(waitUntil([&] { return std::holds_alternative<RbacSuccess>(world.providers().read<RbacBloc>().state()); }));
    auto* settings = world.openBranchSettings();
    QVERIFY(settings);
    QCOMPARE(settings->sectionTitles(),
             (QStringList{QStringLiteral("NOTIFICATIONS"), QStringLiteral("HARDWARE & INTEGRATIONS")}));
    QVERIFY(settings->notificationSwitch()->isChecked());
    settleDomainWorld(backend);
  }

  // "Try Again" pressed by keyboard: when the load fails again the keyboard is back on "Try Again";
  // when it loads, on the list that shows in place of the failure; never through another part of the
  // window (the drawer).
  void tryAgainKeepsTheKeyboardOnTheList() {
    VELTO_REQUIRE_BACKEND();
    BackendLauncher backend;
    QVERIFY2(backend.start(), qPrintable(backend.errorString()));
    backend.applyToEnvironment();
    DomainAppWorld world;
    QVERIFY(world.startAtBranchSelection());
    QVERIFY(world.choose(kDomainRestaurant));
    backend.addFault(QJsonObject{{"operation", "ListDomains"}, {"kind", "graphqlError"}, {"failNext", 2}});
    auto* list = world.open<DomainScreen>(QStringLiteral("/domains"));
    QVERIFY(list && waitUntil([&] { return list->showsFailure(); }));
    list->tryAgainButton()->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), list->tryAgainButton());
    QStringList strays;
    const QMetaObject::Connection watch = connect(qApp, &QApplication::focusChanged, list, [&](QWidget*, QWidget* now) {
      if (now && !list->isAncestorOf(now)) {
        strays << now->objectName() + QLatin1Char('/') + now->accessibleName();
      }
    });
    pressEnter(list->tryAgainButton());
    QVERIFY(waitUntil([&] { return backend.journal(QStringLiteral("ListDomains")).size() >= 2; }));
    QVERIFY(waitUntil([&] { return list->showsFailure(); }));
    QCOMPARE(QApplication::focusWidget(), list->tryAgainButton());
    pressEnter(list->tryAgainButton());
    QVERIFY(waitUntil([&] { return list->cards().size() == 2; }));
    disconnect(watch);
    QWidget* now = QApplication::focusWidget();
    QVERIFY(now && now->isVisible());
    QVERIFY2(now == list->cards().first() || list->cards().first()->isAncestorOf(now),
             qPrintable(now->objectName() + QLatin1Char('/') + now->accessibleName()));
    QVERIFY2(strays.isEmpty(), qPrintable(strays.join(QStringLiteral(", "))));
    settleDomainWorld(backend);
  }
};

VELTO_TEST_CLASS(DomainScreensTest);
#include "domain_screens_test.moc"
