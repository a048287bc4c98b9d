/*
 * Runs the whole application inside a test and drives it as a user would. The constructor sets up
 * the plugin answers and the process-wide services, start() brings up the services, the stored
 * state and the window, and the destructor takes them down in the opposite direction. The calls
 * that look at pages or services need start() to have run, since `services`, `host` and `app` are
 * null until then. Waiting goes through the event loop with a time limit, so a page that does not
 * come ends in false. The free functions at the end send keys and clicks to a widget.
 */
#include "support/app_world.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_mode_service.h"
#include "repositories/auth_repo/auth_repo.h"
#include "screens/branch/branch_selection_screen.h"
#include "shell/router/app_router.h"
#include "support/await.h"
#include "support/sign_in.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_buttons.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace velto::test {

namespace {
// The "appSettings" text of the stand-in's remote configuration document, or empty.
QString standInAppSettings() {
  // Read on each call, so the address must be in the environment before an AppWorld with
  // `standInSettings` is built.
  const QString address = qEnvironmentVariable("VELTO_REMOTE_CONFIG_URL");
  if (address.isEmpty()) {
    qWarning("the stand-in's remote configuration address is not in the environment");
    return {};
  }
  QNetworkAccessManager network;
  // Declared after `network`, so the reply is destroyed before the manager that made it.
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(address))));
  if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, 10000) || reply->error() != QNetworkReply::NoError) {
    qWarning("the stand-in's remote configuration could not be read");
    return {};
  }
  // The document has the shape {"entries": {"appSettings": "<text>"}}. A missing level or a value
  // that is not a string gives an empty string, without a warning.
  const QJsonObject document = QJsonDocument::fromJson(reply->readAll()).object();
  return document.value(QStringLiteral("entries")).toObject().value(QStringLiteral("appSettings")).toString();
}
}  // namespace

AppWorld::AppWorld() : AppWorld(Options{}) {}

// The channels are built on the messenger of `store`, so `store` has to stay declared before them
// in the class.
AppWorld::AppWorld(Options options)
    : connectivity(store.messenger(), QStringLiteral("velto/connectivity")),
      files(store.messenger(), QStringLiteral("velto/file_selector")),
      rawPrinter(store.messenger(), QStringLiteral("velto/raw_printer")) {
  rawPrinter.on(QStringLiteral("listPrinters"), [](const QVariant&) { return QVariant(QVariantList()); });
  rawPrinter.on(QStringLiteral("printerNames"), [](const QVariant&) { return QVariant(QStringList()); });
  rawPrinter.on(QStringLiteral("defaultPrinter"), [](const QVariant&) { return QVariant(); });
  // The answer reads `online` at the time of each check, so a changed switch shows from the next
  // check on.
  connectivity.on(QStringLiteral("check"), [this](const QVariant&) {
    return QVariant(online ? QStringList{QStringLiteral("ethernet")} : QStringList{QStringLiteral("none")});
  });
  connectivity.on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
  // These two services are process-wide: they are set here for this world, and the destructor puts
  // them back so that the next world in the same process starts clear.
  StorageService::setInstance(&store.storage());
  PosModeService::instance().setFlagWriter({});
  PosModeService::instance().togglePosMode(false);
  if (options.offlineOrders) {
    remoteConfig.applySettingsText(
        QStringLiteral(R"({"enableOfflineSync": true, "enableOfflineOrderCreation": true})"));
  }
  // Applied after the offline text when both options are set.
  if (options.standInSettings) {
    remoteConfig.applySettingsText(standInAppSettings());
  }
  // One of the three options is enough to install the settings; the flag makes the destructor
  // remove them only if this world installed them.
  if (options.offlineOrders || options.remoteSettings || options.standInSettings) {
    RemoteConfigService::setInstance(&remoteConfig);
    m_remoteConfigInstalled = true;
  }
  m_savedBranch = options.savedBranch;
  m_promotionShown = options.promotionShown;
  m_signedIn = options.signedIn;
  m_email = options.email;
}

AppWorld::~AppWorld() {
  // The window goes first, and MainApp with it as its child, because MainApp works on the provider
  // held by `services`. The services go next, while the storage instance is still set; left to the
  // member destructors they would go only after it was cleared.
  delete host;
  services.reset();
  if (m_remoteConfigInstalled) {
    RemoteConfigService::setInstance(nullptr);
  }
  PosModeService::instance().setFlagWriter({});
  PosModeService::instance().togglePosMode(false);
  StorageService::setInstance(nullptr);
}

// A failed or late task throws out of await(), so a return means that the window is up, not that a
// page has been reached.
bool AppWorld::start() {
  MainHelperOptions options;
  options.messenger = store.messenger();
  options.initializeCloud = false;
  options.databasePath = dir.filePath(QStringLiteral("velto_pos.sqlite"));
  services = await(mainHelper(options));
  if (m_signedIn) {
    // Signed in before the start, so the start restores the session.
    test::signIn(services->instanceProvider().graphQLService, store.storage(), m_email);
  }
  // The branch and the promotion time are written before MainApp is built, so it finds them at its
  // first read.
  if (m_savedBranch != 0) {
    await(store.storage().saveSelectedBranch(m_savedBranch));
  }
  if (m_promotionShown) {
    await(store.storage().savePromoShownTime(QDateTime::currentDateTime()));
  }
  host = new QWidget();
  host->resize(1280, 720);
  // `host` owns the application widget, so deleting `host` is enough to remove both.
  app = new MainApp(services->instanceProvider(), store.messenger(), MainApp::appProviderLists, host);
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(app);
  host->show();
  return true;
}

bool AppWorld::startAtBoard() {
  return start() && waitUntil([this] { return at(QStringLiteral("/orders")); }, std::chrono::seconds(20));
}

bool AppWorld::startAtBranchSelection() {
  if (!start()) {
    return false;
  }
  if (waitUntil([this] { return at(QStringLiteral("/select-branch")); }, std::chrono::seconds(20))) {
    return true;
  }
  // Where the start stopped: a slow start on a busy machine and a wrong route read differently.
  const BranchState state = branches().state();
  // Null unless the branch state is BranchLoaded; the warning then gives -1 as the count, which
  // tells "no list" from a loaded list of 0 branches.
  const auto* loaded = std::get_if<BranchLoaded>(&state);
  qWarning("the start did not reach /select-branch within 20 s: at \"%s\", branch state %zu (%lld branches)",
           qPrintable(app->router().location()), state.index(),
           loaded ? static_cast<long long>(loaded->branches.size()) : -1LL);
  return false;
}

bool AppWorld::choose(qint64 branchId) {
  // Three tries in all. A try fails for good when the list does not appear within 15 s; a choice
  // that did not hold leads to the next try, which goes back to the page first.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!at(QStringLiteral("/select-branch"))) {
      app->router().go(QStringLiteral("/select-branch"));
    }
    BranchSelectionScreen* selection = nullptr;
    // The screen is looked up again at each poll, as it may not exist yet just after the route
    // changed. Two cards are required so that both demo branches can be found.
    if (!waitUntil(
            [&] {
              selection = shown<BranchSelectionScreen>();
              return selection && selection->view() == BranchSelectionScreen::View::List &&
                     selection->cards().size() >= 2;
            },
            std::chrono::seconds(15))) {
      return false;
    }
    // Cards are matched by accessible name, so a renamed demo branch must be renamed here too. An
    // id other than 1 or 2 matches none and nothing is pressed.
    for (CardButton* card : selection->cards()) {
      if ((branchId == 1 && card->accessibleName() == QStringLiteral("Velto Restaurant")) ||
          (branchId == 2 && card->accessibleName() == QStringLiteral("Velto Mart"))) {
        pressEnter(card);
        break;
      }
    }
    const auto chosen = [&] { return branches().selectedBranchId() == branchId && at(QStringLiteral("/orders")); };
    if (waitUntil(chosen, std::chrono::seconds(15))) {
      // The choice has to stand after another 800 ms of events, not just once; otherwise the next
      // try makes it again.
      QTest::qWait(800);
      if (chosen()) {
        return true;
      }
    }
  }
  return false;
}

void AppWorld::setOnline(bool value) {
  // Set before the check, because the "check" answer reads it.
  online = value;
  await(services->instanceProvider().connectivityService.checkNow());
}

bool AppWorld::at(const QString& location) const { return app->router().location() == location; }

BranchBloc& AppWorld::branches() const { return app->providers().read<BranchBloc>(); }

Providers& AppWorld::providers() const { return app->providers(); }

// Empty when no bar is shown, so snackbarSays() with an empty text waits for the absence of a bar.
QString AppWorld::snackbar() const {
  CustomSnackbar* bar = CustomSnackbar::current(host);
  return bar ? bar->message() : QString();
}

bool AppWorld::snackbarSays(const QString& text) const {
  return waitUntil([&] { return snackbar() == text; }, std::chrono::seconds(10));
}

void pressEnter(QWidget* widget) {
  widget->setFocus(Qt::TabFocusReason);
  QTest::keyClick(widget, Qt::Key_Return);
}

QPoint doubleClickOn(QWidget* widget) {
  // The click goes to the native window, not to the widget, so Qt picks the receiver by position.
  // The widget's window must have been shown, or there is no handle.
  QWindow* window = widget->window()->windowHandle();
  // For a widget of 100×40 whose corner is at (10, 20) on the screen, the centre is (49, 19) and
  // the global point (59, 39).
  const QPoint global = widget->mapToGlobal(widget->rect().center());
  QTest::mouseDClick(window, Qt::LeftButton, {}, window->mapFromGlobal(global));
  return global;
}

void pressSpace(QWidget* widget) {
  widget->setFocus(Qt::TabFocusReason);
  QTest::keyClick(widget, Qt::Key_Space);
}

// The count is of different dialogs: two open after the short wait give 2, though the loop inserts
// them again, and one that opens only after a confirm adds one more.
int pressTwiceAndConfirm(const std::function<void()>& press) {
  const auto openConfirmation = []() -> AppConfirmDialog* {
    AppConfirmDialog* last = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
      if (auto* dialog = qobject_cast<AppConfirmDialog*>(widget); dialog && dialog->isVisible()) {
        last = dialog;
      }
    }
    return last;
  };
  // No wait stands between the two calls, so the second comes before the test has given the first
  // any time to take effect.
  press();
  press();
  if (!waitUntil([&] { return openConfirmation() != nullptr; })) {
    return 0;
  }
  QTest::qWait(200);  // a second confirmation, when the first press let one through, is open by now
  QSet<AppConfirmDialog*> opened;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* dialog = qobject_cast<AppConfirmDialog*>(widget); dialog && dialog->isVisible()) {
      opened.insert(dialog);
    }
  }
  while (AppConfirmDialog* dialog = openConfirmation()) {
    opened.insert(dialog);
    // Enter may delete the dialog and its button, so both are held by guarded pointers that turn
    // null instead of dangling.
    const QPointer<AppConfirmDialog> open(dialog);
    const QPointer<QWidget> confirm(dialog->confirmButton());
    if (!confirm) {
      break;
    }
    pressEnter(confirm);
    if (confirm) {
      // The second Enter of the turn reaches the button also when the first closed its question, as
      // both were sent to it; the keyboard is not put on a button no longer shown (no one can).
      QTest::keyClick(confirm, Qt::Key_Return);
    }
    // Closed means deleted or merely hidden; the wait is ten seconds.
    if (!waitUntil([&] { return !open || !open->isVisible(); })) {
      break;  // it stays open (it asks for more): the caller looks at it
    }
    QTest::qWait(200);
  }
  return int(opened.size());
}

}  // namespace velto::test
