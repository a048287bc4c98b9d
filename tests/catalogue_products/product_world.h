#pragma once

// The whole application over in-process plugins, signed in as the demo owner on the stand-in, for
// the product screens' tests; and small readers of the stand-in's product records.

#include "../core/core_fixtures.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "core/services/connectivity_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/remote_config_service.h"
#include "repositories/auth_repo/auth_repo.h"
#include "screens/branch/branch_selection_screen.h"
#include "screens/branch/branch_widgets.h"
#include "shell/main_app.h"
#include "shell/main_helper.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "support/fake_channel.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/primary_button.h"
#include "widgets/router/app_router.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace velto::test::products {

constexpr qint64 kRestaurant = 1;
constexpr qint64 kMart = 2;

inline QString outputDir() {
  QString root = qEnvironmentVariable("VELTO_TEST_OUTPUT");
  if (root.isEmpty()) {
    root = QDir::temp().filePath(QStringLiteral("velto-test-output"));
  }
  QDir dir(root);
  dir.mkpath(QStringLiteral("catalogue_products"));
  return dir.filePath(QStringLiteral("catalogue_products"));
}

inline bool savePicture(QWidget& widget, const QString& name) {
  QApplication::processEvents();
  QTest::qWait(400);  // pictures load and the sheets settle
  return widget.grab().save(QDir(outputDir()).filePath(name));
}

inline void pressEnter(QWidget* widget) {
  widget->setFocus(Qt::TabFocusReason);
  QTest::keyClick(widget, Qt::Key_Return);
}

inline void typeInto(CustomTextField* field, const QString& text) {
  if (field->lineEdit()) {
    field->lineEdit()->setFocus(Qt::TabFocusReason);
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
  } else {
    field->setText(text);
  }
}

// The file selector answers with a picture the world made.
class World {
 public:
  World()
      : connectivity(store.messenger(), QStringLiteral("velto/connectivity")),
        files(store.messenger(), QStringLiteral("velto/file_selector")) {
    connectivity.on(QStringLiteral("check"), [this](const QVariant&) {
      return QVariant(online ? QStringList{QStringLiteral("ethernet")} : QStringList{QStringLiteral("none")});
    });
    connectivity.on(QStringLiteral("listen"), [](const QVariant&) { return QVariant(); });
    picture = dir.filePath(QStringLiteral("dumplings.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0x8A, 0x3C));
    image.save(picture);
    files.on(QStringLiteral("openFile"), [this](const QVariant&) { return QVariant(picture); });
    StorageService::setInstance(&store.storage());
    PosModeService::instance().setFlagWriter({});
    PosModeService::instance().togglePosMode(false);
    RemoteConfigService::setInstance(&remoteConfig);
  }
  ~World() {
    delete host;
    services.reset();
    RemoteConfigService::setInstance(nullptr);
    PosModeService::instance().setFlagWriter({});
    StorageService::setInstance(nullptr);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  bool start() {
    MainHelperOptions options;
    options.messenger = store.messenger();
    options.initializeCloud = false;
    options.databasePath = dir.filePath(QStringLiteral("velto_pos.sqlite"));
    services = await(mainHelper(options));
    AuthRepo login(services->instanceProvider().graphQLService, store.storage());
    await(login.login(QStringLiteral("owner@velto.test"), QStringLiteral("Velto@123")));
    host = new QWidget();
    host->resize(1280, 720);
    app = new MainApp(services->instanceProvider(), store.messenger(), MainApp::appProviderLists, host);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(app);
    host->show();
    return waitUntil([this] { return at(QStringLiteral("/select-branch")); }, std::chrono::seconds(20));
  }

  // Chooses a demo branch on the selection page, as a user does, and waits for the dashboard.
  bool choose(qint64 branchId) {
    const QString name = branchId == kMart ? QStringLiteral("Velto Mart") : QStringLiteral("Velto Restaurant");
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!at(QStringLiteral("/select-branch"))) {
        app->router().go(QStringLiteral("/select-branch"));
      }
      BranchSelectionScreen* selection = nullptr;
      if (!waitUntil(
              [&] {
                selection = shown<BranchSelectionScreen>();
                return selection && selection->view() == BranchSelectionScreen::View::List &&
                       selection->cards().size() >= 2;
              },
              std::chrono::seconds(15))) {
        return false;
      }
      for (CardButton* card : selection->cards()) {
        if (card->accessibleName() == name) {
          pressEnter(card);
          break;
        }
      }
      const auto chosen = [&] {
        return app->providers().read<BranchBloc>().selectedBranchId() == branchId && at(QStringLiteral("/orders"));
      };
      if (waitUntil(chosen, std::chrono::seconds(15))) {
        QTest::qWait(800);
        if (chosen()) {
          return true;
        }
      }
    }
    return false;
  }
  bool chooseRestaurant() { return choose(kRestaurant); }

  template <typename T>
  T* shown(const QString& name = QString()) const {
    for (T* widget : host->findChildren<T*>(name)) {
      if (widget->isVisible()) {
        return widget;
      }
    }
    // Sheets and dialogs are windows of their own over the host.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top == host || !top->isVisible()) {
        continue;
      }
      if (auto* self = qobject_cast<T*>(top); self && (name.isEmpty() || top->objectName() == name)) {
        return self;
      }
      for (T* widget : top->findChildren<T*>(name)) {
        if (widget->isVisible()) {
          return widget;
        }
      }
    }
    return nullptr;
  }
  template <typename T>
  T* waitShown(const QString& name = QString()) const {
    T* found = nullptr;
    waitUntil([&] { return (found = shown<T>(name)) != nullptr; }, std::chrono::seconds(15));
    return found;
  }
  bool at(const QString& location) const { return app->router().location() == location; }
  QString snackbar() const {
    CustomSnackbar* bar = CustomSnackbar::current(host);
    return bar ? bar->message() : QString();
  }
  bool snackbarSays(const QString& text) const {
    return waitUntil([&] { return snackbar() == text; }, std::chrono::seconds(10));
  }
  // Answers the open confirmation dialog.
  bool answer(bool confirm) const {
    AppConfirmDialog* dialog = waitShown<AppConfirmDialog>();
    if (!dialog) {
      return false;
    }
    if (confirm) {
      pressEnter(dialog->confirmButton());
    } else {
      pressEnter(dialog->cancelButton());
    }
    return waitUntil([&] { return !shown<AppConfirmDialog>(); });
  }
  void setOnline(bool value) {
    online = value;
    await(services->instanceProvider().connectivityService.checkNow());
  }
  Providers& providers() const { return app->providers(); }

  mutable StorageFixture store;
  FakeChannel connectivity;
  FakeChannel files;
  RemoteConfigService remoteConfig;
  QTemporaryDir dir;
  QString picture;
  bool online = true;
  std::unique_ptr<AppServices> services;
  QWidget* host = nullptr;
  MainApp* app = nullptr;
};

// The stand-in's records of one collection.
inline QJsonArray recordsOf(BackendLauncher& backend, const QString& collection) {
  return backend.control("GET", QStringLiteral("/records/") + collection)["records"].toArray();
}

inline QJsonObject productRecord(BackendLauncher& backend, qint64 id) {
  for (const QJsonValue& product : recordsOf(backend, QStringLiteral("products"))) {
    if (product["id"].toInteger() == id) {
      return product.toObject();
    }
  }
  return {};
}

// The stand-in's variants of one product, by id.
inline QList<QJsonObject> variantsOf(BackendLauncher& backend, qint64 productId) {
  QList<QJsonObject> variants;
  for (const QJsonValue& variant : recordsOf(backend, QStringLiteral("variants"))) {
    if (variant["productId"].toInteger() == productId) {
      variants << variant.toObject();
    }
  }
  std::sort(variants.begin(), variants.end(),
            [](const QJsonObject& a, const QJsonObject& b) { return a["id"].toInteger() < b["id"].toInteger(); });
  return variants;
}

// The stand-in's price lines of one variant.
inline QList<QJsonObject> pricingsOf(BackendLauncher& backend, qint64 variantId) {
  QList<QJsonObject> lines;
  for (const QJsonValue& pricing : recordsOf(backend, QStringLiteral("pricings"))) {
    if (pricing["variantId"].toInteger() == variantId) {
      lines << pricing.toObject();
    }
  }
  std::sort(lines.begin(), lines.end(),
            [](const QJsonObject& a, const QJsonObject& b) { return a["id"].toInteger() < b["id"].toInteger(); });
  return lines;
}

// The prices of all price lines of one product, in ascending order.
inline QList<double> pricesOf(BackendLauncher& backend, qint64 productId) {
  QList<double> prices;
  for (const QJsonObject& variant : variantsOf(backend, productId)) {
    for (const QJsonObject& pricing : pricingsOf(backend, variant["id"].toInteger())) {
      prices << pricing["price"].toDouble();
    }
  }
  std::sort(prices.begin(), prices.end());
  return prices;
}

}  // namespace velto::test::products
