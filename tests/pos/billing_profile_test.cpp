// The billing profile's state holder over a recording repository, the CBMS-credentials and
// entity-link screens, the billing promotion's timing, its wait for the holder and its dialog.
#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/bloc.h"
#include "core/bloc/providers.h"
#include "core/network/graphql_service.h"
#include "core/router/app_context.h"
#include "core/services/storage_service.h"
#include "core/utils/app_exception.h"
#include "engine/messenger.h"
#include "repositories/branch_billing_profile_repo/branch_billing_profile_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "screens/branch_settings/billing_promotion.h"
#include "screens/branch_settings/cbms_credentials_screens.h"
#include "screens/branch_settings/setup_branch_billing_profile_screen.h"
#include "screens/branch_settings/state_wait.h"
#include "shell/router/app_router.h"
#include "support/accessible_tree.h"
#include "support/await.h"
#include "support/core_fixtures.h"
#include "support/fake_channel.h"
#include "support/fake_clock.h"
#include "support/server_failure.h"
#include "support/test_registry.h"
#include "themes/app_theme.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_buttons.h"
#include "widgets/primary_button.h"
#include "widgets/promo_banner_dialog.h"
#include "widgets/reactive_input_field.h"
#include "widgets/responsive_modal_util.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace velto;
using namespace velto::test;

namespace {

BranchBillingProfileModel profileOf(qint64 branchId, bool offlineSync = false, bool vatInclusive = true) {
  BranchBillingProfileModel profile;
  profile.id = branchId * 10;
  profile.branchId = branchId;
  profile.branch = BillingBranchModel{branchId + 100, branchId, 1, QStringLiteral("Branch"), {}, {}, {}};
  profile.panNumber = QStringLiteral("601234567");
  profile.businessNameEn = QStringLiteral("Velto Mart Pvt. Ltd.");
  profile.businessAddress = QStringLiteral("Lakeside, Pokhara");
  profile.setupStatus = QStringLiteral("COMPLETED");
  profile.billType = QStringLiteral("vat");
  profile.isVatInclusive = vatInclusive;
  profile.offlineSyncEnabled = offlineSync;
  return profile;
}

// Records what the state holder sends and answers from its fields; no server involved.
class RecordingRepo : public BranchBillingProfileRepo {
 public:
  explicit RecordingRepo(GraphQLService& graphql) : BranchBillingProfileRepo(graphql) {}

  QCoro::Task<std::optional<BranchBillingProfileModel>> getBranchBillingProfile(qint64 branchId) override {
    calls << QStringLiteral("get %1").arg(branchId);
    if (answerAfter.count() > 0) {
      co_await Clock::current().sleep(answerAfter);
    }
    if (failure) {
      throw test::serverFailure(*failure);
    }
    co_return profile;
  }
  QCoro::Task<> setupBusinessTaxProfile(QJsonObject input) override {
    calls << QStringLiteral("setup");
    inputs << input;
    co_return;
  }
  QCoro::Task<BranchBillingProfileModel> upsertBranchBillingProfile(QJsonObject input) override {
    calls << QStringLiteral("upsert");
    inputs << input;
    if (upsertFailure) {
      throw test::serverFailure(*upsertFailure);
    }
    BranchBillingProfileModel changed = profile.value_or(profileOf(1));
    if (input.contains(QStringLiteral("offlineSyncEnabled"))) {
      changed.offlineSyncEnabled = input.value(QStringLiteral("offlineSyncEnabled")).toBool();
    }
    if (input.contains(QStringLiteral("isVatInclusive"))) {
      changed.isVatInclusive = input.value(QStringLiteral("isVatInclusive")).toBool();
    }
    co_return changed;
  }
  QCoro::Task<BranchBillingProfileModel> updateCbmsCredentials(qint64 branchId, QString username,
                                                               QString password) override {
    calls << QStringLiteral("cbms %1").arg(branchId);
    credentials << qMakePair(username, password);
    if (failure) {
      throw test::serverFailure(*failure);
    }
    BranchBillingProfileModel changed = profileOf(branchId);
    changed.cbmsEnabled = true;
    co_return changed;
  }
  QCoro::Task<BranchBillingProfileModel> addBranchToEntity(QJsonObject input) override {
    calls << QStringLiteral("link");
    inputs << input;
    co_return profileOf(static_cast<qint64>(input.value(QStringLiteral("externalBranchId")).toDouble()));
  }

  std::optional<BranchBillingProfileModel> profile;
  std::optional<QString> failure;
  std::optional<QString> upsertFailure;
  std::chrono::milliseconds answerAfter{0};  // on the current clock
  QStringList calls;
  QList<QJsonObject> inputs;
  QList<QPair<QString, QString>> credentials;
};

struct Holder {
  StorageFixture store;
  GraphQLService graphql{store.storage()};
  RecordingRepo repo{graphql};
  BranchBillingProfileBloc bloc{repo};

  // Sends the event and waits for the state after loading.
  BranchBillingProfileState run(BranchBillingProfileEvent event) {
    bloc.add(std::move(event));
    waitUntil([&] { return !std::holds_alternative<BranchBillingProfileLoading>(bloc.state()); });
    return bloc.state();
  }
};

billing_profile::UpdateProfile update(bool cbms, std::optional<QString> user, std::optional<QString> password) {
  billing_profile::UpdateProfile event;
  event.branchId = 2;
  event.panNumber = QStringLiteral("601234567");
  event.businessNameEn = QStringLiteral("Velto Mart Pvt. Ltd.");
  event.businessAddress = QStringLiteral("Lakeside");
  event.billType = QStringLiteral("vat");
  event.cbmsEnabled = cbms;
  event.cbmsEmail = std::move(user);
  event.cbmsPassword = std::move(password);
  event.offlineSyncEnabled = true;
  return event;
}

// A state holder whose state the test sets; states from 10 up count as answers.
class ProbeHolder : public Bloc<std::variant<std::monostate>, int> {
 public:
  explicit ProbeHolder(int initial) : Bloc(initial) {}
  using Bloc::emit;
};

bool probeAnswered(const int& state) { return state >= 10; }

constexpr int kHolderGone = -1;
constexpr int kLimitPasses = -2;
constexpr std::chrono::milliseconds kProbeLimit{5000};

class SeededBranchBloc : public BranchBloc {
 public:
  using BranchBloc::BranchBloc;
  using BranchBloc::emit;
};

// A router over a window with a screen under test on top of a plain page.
struct Scene {
  Providers providers;
  QWidget window;
  std::unique_ptr<AppRouter> router;

  explicit Scene(Holder& holder, std::optional<BranchLoaded> branches = std::nullopt) {
    providers.addValue<BranchBillingProfileBloc>(holder.bloc);
    if (branches) {
      m_branchRepo = std::make_unique<BranchRepo>(holder.graphql, holder.store.storage());
      m_branches = std::make_unique<SeededBranchBloc>(*m_branchRepo);
      m_branches->emit(*branches);
      providers.addValue<BranchBloc>(*m_branches);
    }
    window.resize(1280, 720);
    router = std::make_unique<AppRouter>(providers, window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router->view());
    router->setScreen(QStringLiteral("/welcome"), [](AppContext&, const RouteState&) {
      auto page = std::make_unique<QWidget>();
      page->setObjectName(QStringLiteral("below"));
      return page;
    });
    router->setScreen(QStringLiteral("/update-cbms-credentials"), [](AppContext& context, const RouteState& state) {
      return std::make_unique<UpdateCbmsCredentialsScreen>(context, state.argument<int>());
    });
    router->setScreen(QStringLiteral("/setup-branch-billing-profile"),
                      [](AppContext& context, const RouteState& state) {
                        return std::make_unique<SetupBranchBillingProfileScreen>(context, state.argument<int>());
                      });
    router->setScreen(QStringLiteral("/link-branch-to-entity"), [](AppContext& context, const RouteState& state) {
      return std::make_unique<LinkBranchToEntityScreen>(context, state.argument<int>());
    });
    router->go(QStringLiteral("/welcome"));
    window.show();
  }

  template <typename T>
  T* open(const QString& path, int branchId) {
    router->push(path, branchId);
    T* screen = nullptr;
    waitUntil([&] { return (screen = window.findChild<T*>()) && screen->isVisible(); });
    return screen;
  }
  QString snackbar() const {
    CustomSnackbar* bar = CustomSnackbar::current(const_cast<QWidget*>(&window));
    return bar ? bar->message() : QString();
  }

 private:
  std::unique_ptr<BranchRepo> m_branchRepo;
  std::unique_ptr<SeededBranchBloc> m_branches;
};

void typeText(QLineEdit* edit, const QString& text) {
  edit->setFocus(Qt::TabFocusReason);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void hitEnter(QWidget* widget) {
  widget->setFocus(Qt::TabFocusReason);
  QTest::keyClick(widget, Qt::Key_Return);
}

QString pictureFolder() {
  QString root = qEnvironmentVariable("VELTO_TEST_OUTPUT");
  if (root.isEmpty()) {
    root = QDir::temp().filePath(QStringLiteral("velto-test-output"));
  }
  QDir dir(root);
  dir.mkpath(QStringLiteral("pos"));
  return dir.filePath(QStringLiteral("pos"));
}

bool savePng(QWidget& widget, const QString& name) {
  QApplication::processEvents();
  QTest::qWait(300);
  return widget.grab().save(QDir(pictureFolder()).filePath(name));
}

}  // namespace

class BillingProfileTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { AppTheme::apply(*qApp); }

  void fetchEndsInInitialSuccessOrFormattedError() {
    Holder h;
    QCOMPARE(h.run(billing_profile::FetchProfile{2}), BranchBillingProfileState(BranchBillingProfileInitial{}));
    h.repo.profile = profileOf(2);
    QCOMPARE(h.run(billing_profile::FetchProfile{2}),
             BranchBillingProfileState(BranchBillingProfileSuccess{profileOf(2)}));
    h.repo.failure = GraphQLService::kNetworkMessage;
    QCOMPARE(h.run(billing_profile::FetchProfile{2}),
             BranchBillingProfileState(BranchBillingProfileError{GraphQLService::kNetworkMessage}));
  }

  void setupSendsTheChoicesTheOperationDoesNotTake() {
    Holder h;
    billing_profile::SetupProfile event;
    event.branchId = 2;
    event.panNumber = QStringLiteral("601234567");
    event.businessNameEn = QStringLiteral("Velto Mart Pvt. Ltd.");
    event.businessAddress = QStringLiteral("Lakeside");
    event.billType = QStringLiteral("vat");
    event.isVatInclusive = false;
    event.offlineSyncEnabled = true;
    event.branchCode = QStringLiteral("VM-001");
    event.branchName = QStringLiteral("Velto Mart");
    event.brandName = QString();
    event.irdBranchRegistrationRef = QStringLiteral("IRD-1");
    // No profile after the set-up: the fixed sentence, and nothing more is sent.
    QCOMPARE(h.run(event),
             BranchBillingProfileState(BranchBillingProfileError{BranchBillingProfileBloc::kNoProfileAfterSetup}));
    QCOMPARE(h.repo.calls, (QStringList{"setup", "get 2"}));
    const QJsonObject sent = h.repo.inputs.first();
    QVERIFY(!sent.contains(QStringLiteral("vatNumber")) && !sent.contains(QStringLiteral("cbmsPassword")));
    QCOMPARE(sent.value(QStringLiteral("brandName")), QJsonValue(QString()));  // empty texts stay
    QCOMPARE(sent.value(QStringLiteral("offlineSyncEnabled")), QJsonValue(true));

    // The server's new profile has its own defaults: the owner's choices follow as a change.
    h.repo.calls.clear();
    h.repo.inputs.clear();
    h.repo.profile = profileOf(2, /*offlineSync=*/false, /*vatInclusive=*/true);
    h.run(event);
    const auto* success = std::get_if<BranchBillingProfileSuccess>(&h.bloc.state());
    QVERIFY(success);
    QCOMPARE(h.repo.calls, (QStringList{"setup", "get 2", "upsert"}));
    QCOMPARE(h.repo.inputs.last(),
             (QJsonObject{{"branchId", 2}, {"isVatInclusive", false}, {"offlineSyncEnabled", true}}));
    QVERIFY(!success->profile.isVatInclusive && success->profile.offlineSyncEnabled);

    // Choices the server already holds send nothing more.
    h.repo.calls.clear();
    h.repo.profile = profileOf(2, true, false);
    h.run(billing_profile::FetchProfile{2});
    h.repo.calls.clear();
    h.run(event);
    QCOMPARE(h.repo.calls, (QStringList{"setup", "get 2"}));
  }

  void updateSendsCredentialsOnlyWhenBothAreGiven_data() {
    // "-" stands for no value.
    QTest::addColumn<bool>("cbms");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    QTest::newRow("both given") << true << "mart"
                                << " pw " << true;
    QTest::newRow("empty password") << true << "mart"
                                    << "" << false;
    QTest::newRow("no user") << true << "-"
                             << "pw" << false;
    QTest::newRow("cbms off") << false << "mart"
                              << "pw" << false;
  }
  void updateSendsCredentialsOnlyWhenBothAreGiven() {
    QFETCH(bool, cbms);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, sent);
    const auto value = [](const QString& text) {
      return text == QStringLiteral("-") ? std::nullopt : std::optional<QString>(text);
    };
    Holder h;
    h.repo.profile = profileOf(2);
    const BranchBillingProfileState state = h.run(update(cbms, value(user), value(password)));
    const auto* success = std::get_if<BranchBillingProfileSuccess>(&state);
    QVERIFY(success);
    QCOMPARE(h.repo.calls.contains(QStringLiteral("cbms 2")), sent);
    QCOMPARE(success->profile.cbmsEnabled, sent);  // the credentials call's profile replaces the upserted one
    // The switches travel as chosen.
    QCOMPARE(h.repo.inputs.first().value(QStringLiteral("offlineSyncEnabled")), QJsonValue(true));
    if (sent) {
      QCOMPARE(h.repo.credentials.first(), qMakePair(user, password));
    }
  }

  void failuresCarryTheHandlersFallback() {
    Holder h;
    h.repo.profile = profileOf(2);
    h.repo.failure = QStringLiteral("type error at updateCbmsCredentials: null");  // no text for the user
    QCOMPARE(h.run(billing_profile::UpdateCbmsCredentials{2, QStringLiteral("u"), QStringLiteral("p")}),
             BranchBillingProfileState(BranchBillingProfileError{BranchBillingProfileBloc::kCbmsFailed}));
  }

  void linkInputLeavesAbsentValuesOut() {
    billing_profile::AddBranchToEntity event;
    event.existingBranchId = 1;
    event.branchCode = QStringLiteral("VM-002");
    event.branchName = QStringLiteral("Velto Mart");
    event.externalBranchId = 2;
    event.address = QStringLiteral("Lakeside");
    event.irdBranchRegRef = QStringLiteral("IRD-2");
    const QJsonObject input = BranchBillingProfileBloc::linkInput(event);
    QCOMPARE(input.keys(), (QStringList{"address", "attestedVatCopyDisplayed", "branchCode", "branchName",
                                        "existingBranchId", "externalBranchId", "irdBranchRegRef"}));
    QCOMPARE(input.value(QStringLiteral("attestedVatCopyDisplayed")), QJsonValue(false));
  }

  void eventTextFormHidesCredentials() {
    const QString text = toString(update(true, QStringLiteral("mart-user"), QStringLiteral("s3cret-pw")));
    QVERIFY(!text.contains(QStringLiteral("s3cret-pw")) && !text.contains(QStringLiteral("mart-user")));
    QVERIFY(!toString(billing_profile::UpdateCbmsCredentials{2, QStringLiteral("u"), QStringLiteral("s3cret-pw")})
                 .contains(QStringLiteral("s3cret-pw")));
  }

  void cbmsScreen() {
    Holder h;
    Scene scene(h);
    auto* screen = scene.open<UpdateCbmsCredentialsScreen>(QStringLiteral("/update-cbms-credentials"), 2);
    QVERIFY(screen);
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    // Refused, the keyboard goes from the button to the first field in error, read with its error.
    typeText(screen->usernameField()->lineEdit(), QStringLiteral("mart-cbms"));
    hitEnter(screen->submitButton());
    QCOMPARE(QApplication::focusWidget(), screen->passwordField()->lineEdit());
    QCOMPARE(test::focusedDescription(), QStringLiteral("required"));
    // A user name of blanks is refused under the field; nothing is sent.
    typeText(screen->usernameField()->lineEdit(), QStringLiteral("   "));
    typeText(screen->passwordField()->lineEdit(), QStringLiteral(" pw 1 "));
    hitEnter(screen->submitButton());
    QCOMPARE(screen->usernameField()->shownError(), std::optional<QString>("required"));
    QCOMPARE(QApplication::focusWidget(), screen->usernameField()->lineEdit());
    QCOMPARE(test::focusedDescription(), QStringLiteral("required"));
    QVERIFY(h.repo.calls.isEmpty());
    QVERIFY(screen->passwordField()->isObscured());
    QVERIFY(savePng(scene.window, QStringLiteral("cbms_credentials.png")));
    // A refusal keeps the user name; the password is gone after every submit.
    typeText(screen->usernameField()->lineEdit(), QStringLiteral("  mart-cbms "));
    h.repo.failure = QStringLiteral("CBMS username and password are required");
    hitEnter(screen->submitButton());
    QVERIFY(waitUntil([&] { return scene.snackbar() == QStringLiteral("CBMS username and password are required"); }));
    QVERIFY(!screen->isSubmitting());
    QCOMPARE(screen->usernameField()->text(), QStringLiteral("  mart-cbms "));
    QCOMPARE(screen->passwordField()->text(), QString());
    // The user name trimmed, the password exactly as typed.
    h.repo.failure.reset();
    typeText(screen->passwordField()->lineEdit(), QStringLiteral(" pw 1 "));
    hitEnter(screen->submitButton());
    QVERIFY(waitUntil([&] { return scene.snackbar() == UpdateCbmsCredentialsScreen::kUpdated; }));
    QCOMPARE(h.repo.credentials.last(), qMakePair(QStringLiteral("mart-cbms"), QStringLiteral(" pw 1 ")));
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/welcome"); }));
  }

  // An update that fails keeps the CBMS credentials typed, so that the next press sends them; the
  // password leaves the form once the update is made.
  void aFailedProfileUpdateKeepsTheCredentials() {
    Holder h;
    h.repo.profile = profileOf(2);
    Scene scene(h);
    auto* screen = scene.open<SetupBranchBillingProfileScreen>(QStringLiteral("/setup-branch-billing-profile"), 2);
    QVERIFY(screen);
    QVERIFY(waitUntil([&] { return screen->button(QStringLiteral("Edit Profile")) != nullptr; }));
    hitEnter(screen->button(QStringLiteral("Edit Profile")));
    QVERIFY(waitUntil([&] { return screen->switchRow(QStringLiteral("cbmsEnabled")) != nullptr; }));
    QVERIFY(screen->isEditMode());
    hitEnter(screen->switchRow(QStringLiteral("cbmsEnabled")));
    QVERIFY(waitUntil([&] { return screen->field(QStringLiteral("cbmsPassword")) != nullptr; }));
    typeText(screen->field(QStringLiteral("cbmsEmail"))->lineEdit(), QStringLiteral("mart-cbms"));
    typeText(screen->field(QStringLiteral("cbmsPassword"))->lineEdit(), QStringLiteral("s3cret-pw"));

    h.repo.upsertFailure = QStringLiteral("Network error. Please check your connection.");
    hitEnter(screen->submitButton());
    QVERIFY(waitUntil([&] { return scene.snackbar() == *h.repo.upsertFailure; }));
    QVERIFY(waitUntil([&] { return screen->field(QStringLiteral("cbmsPassword")) != nullptr; }));
    QVERIFY(!screen->isSubmitting());
    QCOMPARE(screen->field(QStringLiteral("cbmsEmail"))->text(), QStringLiteral("mart-cbms"));
    QCOMPARE(screen->field(QStringLiteral("cbmsPassword"))->text(), QStringLiteral("s3cret-pw"));
    QVERIFY(h.repo.credentials.isEmpty());

    h.repo.upsertFailure.reset();
    hitEnter(screen->submitButton());
    QVERIFY(waitUntil([&] { return scene.snackbar() == SetupBranchBillingProfileScreen::kSaved; }));
    QCOMPARE(h.repo.credentials, (QList<QPair<QString, QString>>{{"mart-cbms", "s3cret-pw"}}));
    hitEnter(screen->button(QStringLiteral("Edit Profile")));
    QVERIFY(waitUntil([&] { return screen->field(QStringLiteral("cbmsPassword")) != nullptr; }));
    QCOMPARE(screen->field(QStringLiteral("cbmsPassword"))->text(), QString());
  }

  // A refused profile takes the keyboard from "Save Profile" to the first field in error, in reading
  // order, scrolled into sight and read with its error; nothing is sent.
  void aRefusedProfileTakesTheKeyboardToItsFirstError_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing typed") << QStringList{} << "businessNameEn"
                                   << "required";
    QTest::newRow("a name") << QStringList{"businessNameEn"} << "panNumber"
                            << "PAN is required";
    QTest::newRow("all but the reference")
        << QStringList{"businessNameEn", "panNumber", "branchCode", "branchName", "businessAddress"}
        << "irdBranchRegistrationRef"
        << "required";
  }
  void aRefusedProfileTakesTheKeyboardToItsFirstError() {
    QFETCH(QStringList, typed);
    QFETCH(QString, focused);
    QFETCH(QString, error);
    Holder h;
    Scene scene(h);
    auto* screen = scene.open<SetupBranchBillingProfileScreen>(QStringLiteral("/setup-branch-billing-profile"), 2);
    QVERIFY(screen);
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    QVERIFY(waitUntil([&] { return screen->button(QStringLiteral("Setup Billing Profile")) != nullptr; }));
    hitEnter(screen->button(QStringLiteral("Setup Billing Profile")));
    QVERIFY(waitUntil([&] { return screen->field(QStringLiteral("panNumber")) != nullptr; }));
    for (const QString& control : typed) {
      typeText(screen->field(control)->lineEdit(), QStringLiteral("601234567"));
    }
    // The user is at the foot of the form, on its button.
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("billing_profile_form"));
    QVERIFY(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    hitEnter(screen->submitButton());
    QLineEdit* line = screen->field(focused)->lineEdit();
    QCOMPARE(QApplication::focusWidget(), line);
    QCOMPARE(test::focusedDescription(), error);
    QVERIFY(scroll->viewport()->rect().contains(
        QRect(screen->field(focused)->mapTo(scroll->viewport(), QPoint(0, 0)), screen->field(focused)->size())));
    QVERIFY(h.repo.inputs.isEmpty() && !screen->isSubmitting());
  }

  void linkScreen() {
    BranchLoaded loaded;
    BranchModel restaurant;
    restaurant.id = 1;
    restaurant.name = QStringLiteral("Velto Restaurant");
    BranchModel nameless;
    nameless.id = 3;
    BranchModel mart;
    mart.id = 2;
    mart.name = QStringLiteral("Velto Mart");
    loaded.branches = {restaurant, nameless, mart};
    Holder h;
    Scene scene(h, loaded);
    auto* screen = scene.open<LinkBranchToEntityScreen>(QStringLiteral("/link-branch-to-entity"), 1);
    QVERIFY(screen);
    QComboBox* picker = screen->branchPicker();
    // The branch the entity belongs to is never offered; a nameless one shows as "Unknown Branch".
    QCOMPARE(picker->count(), 2);
    QCOMPARE(picker->itemText(0), QStringLiteral("Unknown Branch"));
    QCOMPARE(picker->itemText(1), QStringLiteral("Velto Mart"));
    QApplication::setActiveWindow(&scene.window);
    QVERIFY(QTest::qWaitForWindowActive(&scene.window));
    hitEnter(screen->submitButton());
    QCOMPARE(screen->field(QStringLiteral("branchCode"))->shownError(),
             std::optional<QString>("Branch code is required"));
    QCOMPARE(screen->field(QStringLiteral("businessAddress"))->shownError(), std::optional<QString>("required"));
    // Refused, the keyboard goes from the button to the first field in error, read with its error:
    // the branch picker, then, with a branch chosen, the branch code.
    QCOMPARE(QApplication::focusWidget(), picker);
    QCOMPARE(test::focusedDescription(), QStringLiteral("required"));
    picker->setCurrentIndex(1);
    hitEnter(screen->submitButton());
    QCOMPARE(QApplication::focusWidget(), screen->field(QStringLiteral("branchCode"))->lineEdit());
    QCOMPARE(test::focusedDescription(), QStringLiteral("Branch code is required"));
    QCOMPARE(picker->accessibleDescription(), QString());
    typeText(screen->field(QStringLiteral("branchCode"))->lineEdit(), QStringLiteral(" VM-002 "));
    typeText(screen->field(QStringLiteral("businessAddress"))->lineEdit(), QStringLiteral("Lakeside, Pokhara"));
    typeText(screen->field(QStringLiteral("irdBranchRegistrationRef"))->lineEdit(), QStringLiteral("IRD-2"));
    picker->setCurrentIndex(0);
    hitEnter(screen->submitButton());
    QVERIFY(waitUntil([&] { return scene.snackbar() == LinkBranchToEntityScreen::kBranchLookupFailed; }));
    QVERIFY(h.repo.calls.isEmpty() && !screen->isSubmitting());
    picker->setCurrentIndex(1);
    QVERIFY(savePng(scene.window, QStringLiteral("link_branch_to_entity.png")));
    hitEnter(screen->submitButton());
    QVERIFY(waitUntil([&] { return scene.snackbar() == LinkBranchToEntityScreen::kLinked; }));
    QCOMPARE(h.repo.inputs.last(), (QJsonObject{{"existingBranchId", 1},
                                                {"branchCode", "VM-002"},
                                                {"branchName", "Velto Mart"},
                                                {"externalBranchId", 2},
                                                {"address", "Lakeside, Pokhara"},
                                                {"irdBranchRegRef", "IRD-2"},
                                                {"attestedVatCopyDisplayed", false}}));
    QVERIFY(waitUntil([&] { return scene.router->location() == QStringLiteral("/welcome"); }));
  }

  void promotionTiming_data() {
    QTest::addColumn<QDateTime>("last");  // invalid: never shown
    QTest::addColumn<bool>("due");
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    QTest::newRow("never shown") << QDateTime() << true;
    QTest::newRow("3 h 59 min ago") << now.addSecs(-(4 * 3600 - 60)) << false;
    QTest::newRow("4 h ago") << now.addSecs(-4 * 3600) << true;
    QTest::newRow("in the future") << now.addSecs(3600) << false;
  }
  void promotionTiming() {
    QFETCH(QDateTime, last);
    QFETCH(bool, due);
    const std::optional<QDateTime> stored = last.isValid() ? std::optional<QDateTime>(last) : std::nullopt;
    QCOMPARE(BillingPromotion::dueAt(stored, QDateTime(QDate(2026, 3, 1), QTime(12, 0))), due);
  }

  // The dashboard's promotion: only for a branch without a profile, at most once in four hours.
  void promotionCheck() {
    Holder h;
    Scene scene(h);
    scene.providers.addValue<StorageService>(h.store.storage());
    AppContext context{scene.providers, *scene.router, scene.window};
    QPointer<QWidget> screen(&scene.window);
    QVERIFY(await(BillingPromotion::check(screen, &context, 2)));
    QVERIFY(waitUntil([&] { return scene.window.findChild<PromoBannerDialog*>() != nullptr; }));
    const std::optional<QDateTime> shown = await(h.store.storage().getPromoShownTime());
    QVERIFY(shown);
    QVERIFY(!await(BillingPromotion::check(screen, &context, 2)));  // shown moments ago
    await(h.store.storage().savePromoShownTime(shown->addSecs(-5 * 3600)));
    h.repo.profile = profileOf(2);
    QVERIFY(!await(BillingPromotion::check(screen, &context, 2)));  // the branch has a profile now
    QCOMPARE(await(h.store.storage().getPromoShownTime()), std::optional<QDateTime>(shown->addSecs(-5 * 3600)));
  }

  // The wait for a holder's answer: one answer, taken at the first change that gives it, handed
  // over on a later turn; a holder that goes away or never answers ends the wait empty.
  void waitForHolderAnswer_data() {
    QTest::addColumn<int>("initial");
    QTest::addColumn<QList<int>>("steps");  // new states, kHolderGone or kLimitPasses
    QTest::addColumn<int>("answer");        // 0: none
    QTest::newRow("already answered") << 12 << QList<int>{} << 12;
    QTest::newRow("first answer of several changes") << 1 << QList<int>{2, 10, 3, 20} << 10;
    QTest::newRow("holder gone") << 1 << QList<int>{2, kHolderGone} << 0;
    QTest::newRow("answer, then holder gone before the turn") << 1 << QList<int>{10, kHolderGone} << 10;
    QTest::newRow("no answer within the limit") << 1 << QList<int>{2, kLimitPasses} << 0;
    QTest::newRow("answer after the limit") << 1 << QList<int>{kLimitPasses, 11} << 0;
  }
  void waitForHolderAnswer() {
    QFETCH(int, initial);
    QFETCH(QList<int>, steps);
    QFETCH(int, answer);
    FakeClock clock;
    FakeClock::Scope scope(clock);
    auto holder = std::make_unique<ProbeHolder>(initial);
    auto result = start(firstStateWhere(QPointer<ProbeHolder>(holder.get()), &probeAnswered, kProbeLimit));
    for (const int step : steps) {
      if (step == kHolderGone) {
        holder.reset();
      } else if (step == kLimitPasses) {
        clock.advance(kProbeLimit);
      } else {
        const bool before = result->done;
        holder->emit(step);
        QVERIFY2(before == result->done, "resumed inside the holder's signal");
      }
    }
    QVERIFY(waitUntil([&] { return result->done; }));
    QVERIFY(!result->error);
    QCOMPARE(result->value.value(), answer ? std::optional<int>(answer) : std::nullopt);
    if (holder) {
      holder->emit(30);  // the finished wait listens no more
      holder->emit(4);
    }
    drainEventLoop();
    QCOMPARE(clock.activeTimerCount(), 0);
  }

  // The promotion's wait for the profile: what may go away meanwhile, and a holder that never answers.
  void promotionWhileWaiting_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("shown");
    QTest::newRow("answer after a minute") << "" << true;
    QTest::newRow("screen closed") << "screen" << false;
    QTest::newRow("holder gone") << "holder" << false;
    QTest::newRow("no answer within the limit") << "nothing answers" << false;
  }
  void promotionWhileWaiting() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, shown);
    FakeClock clock;
    FakeClock::Scope scope(clock);
    Holder h;
    h.repo.answerAfter =
        meanwhile == QStringLiteral("nothing answers") ? std::chrono::hours(1) : std::chrono::minutes(1);
    auto bloc = std::make_unique<BranchBillingProfileBloc>(h.repo);
    Providers providers;
    providers.addValue<BranchBillingProfileBloc>(*bloc);
    providers.addValue<StorageService>(h.store.storage());
    QWidget window;
    window.resize(1280, 720);
    AppRouter router(providers, window);
    auto* screen = new QWidget(&window);
    window.show();
    AppContext context{providers, router, window};
    auto result = start(BillingPromotion::check(QPointer<QWidget>(screen), &context, 2));
    QVERIFY(!result->done);
    QCOMPARE(h.repo.calls, QStringList{QStringLiteral("get 2")});
    if (meanwhile == QStringLiteral("screen")) {
      delete screen;
    } else if (meanwhile == QStringLiteral("holder")) {
      bloc.reset();
    }
    clock.advance(BillingPromotion::kProfileWaitLimit);
    QVERIFY(waitUntil([&] { return result->done; }));
    QVERIFY(!result->error);
    QCOMPARE(result->value.value(), shown);
    QCOMPARE(window.findChild<PromoBannerDialog*>() != nullptr, shown);
    QCOMPARE(await(h.store.storage().getPromoShownTime()).has_value(), shown);
    if (shown) {  // the dialog outlives the check and still reaches the caller's context
      hitEnter(window.findChild<PromoBannerDialog*>()->findChild<QWidget*>(QStringLiteral("apply_now")));
      QVERIFY(waitUntil([&] { return !window.findChild<PromoBannerDialog*>(); }));
    }
    clock.advance(std::chrono::hours(1));  // the slow answer ends before the repository goes
    drainEventLoop();
  }

  void promotionDialog_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("canLaunch");
    QTest::addColumn<int>("launches");
    QTest::newRow("apply now") << "apply_now" << true << 1;
    QTest::newRow("apply now, nothing can open it") << "apply_now" << false << 0;
    QTest::newRow("maybe later") << "maybe_later" << true << 0;
  }
  void promotionDialog() {
    QFETCH(QString, button);
    QFETCH(bool, canLaunch);
    QFETCH(int, launches);
    Holder h;
    FakeChannel urls(h.store.messenger(), QStringLiteral("velto/url_launcher"));
    urls.on(QStringLiteral("canLaunch"), [canLaunch](const QVariant&) { return QVariant(canLaunch); });
    urls.on(QStringLiteral("launch"), [](const QVariant&) { return QVariant(true); });
    Scene scene(h);
    scene.providers.addValue<engine::Messenger>(*h.store.messenger());
    AppContext context{scene.providers, *scene.router, scene.window};
    PromoBannerDialog* dialog = PromoBannerDialog::show(&scene.window, context);
    QPointer<ModalSheet> sheet = ModalSheet::of(dialog);
    QVERIFY(waitUntil([&] { return dialog->isVisible(); }));
    if (button == QStringLiteral("apply_now") && canLaunch) {
      QVERIFY(savePng(scene.window, QStringLiteral("billing_promotion.png")));
    }
    hitEnter(dialog->findChild<QWidget*>(button));
    QVERIFY(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    const int asked = button == QStringLiteral("apply_now") ? 1 : 0;
    QVERIFY(waitUntil([&] { return urls.callCount(QStringLiteral("canLaunch")) == asked; }));
    QTest::qWait(50);
    QCOMPARE(urls.callCount(QStringLiteral("launch")), launches);
    if (launches) {
      QCOMPARE(urls.calls().last().second.toMap().value(QStringLiteral("url")).toString(),
               PromoBannerDialog::applicationFormUrl());
    }
  }

  void onlyWebAddressesAreOpened_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("web");
    QTest::newRow("https") << "https://velto.example.com/billing/apply" << true;
    QTest::newRow("http") << "http://127.0.0.1:8080/apply" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("no host") << "https:///apply" << false;
  }
  void onlyWebAddressesAreOpened() {
    QFETCH(QString, url);
    QFETCH(bool, web);
    QCOMPARE(PromoBannerDialog::isWebAddress(url), web);
  }
};

VELTO_TEST_CLASS(BillingProfileTest);
#include "billing_profile_test.moc"
