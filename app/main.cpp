#include "core/database/app_database.h"
#include "core/network/deployment_settings.h"
#include "core/services/error_handler_guards.h"
#include "core/services/remote_config_service.h"
#include "core/services/storage_service.h"
#include "core/utils/detach.h"
#include "engine/app_host.h"
#include "shell/app_startup.h"
#include "shell/main_helper.h"
#include "shell/root_view.h"
#include "shell/smoke_check.h"
#include "themes/theme_fonts.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<velto::RootView> g_root;
// The services live until the process ends; nothing is closed or disposed at exit.
velto::AppServices* g_services = nullptr;

QCoro::Task<> start(QPointer<QWidget> host, velto::MainHelperOptions options) {
  velto::StartedApplication started = co_await velto::runApplication(host, std::move(options));
  g_services = started.services.release();
  if (velto::smokeCheckRequested()) {
    co_await velto::finishSmokeCheck(host, started.mainApp, g_services);
  }
}

}  // namespace

// The application's entry point, called by the engine with the arguments and the view.
extern "C" __attribute__((visibility("default"))) bool velto_main(velto::engine::AppHost* host) {
  if (velto::smokeCheckRequested()) {
    velto::recordStartupWarnings();
  }
  // Every failure that escapes from here on reaches telemetry.
  velto::installErrorGuards();
  try {
    QWidget* view = host->rootView();
    if (!view) {
      return false;
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
      // The palette, font and faces the splash draws with; start-up adds the other faces and the
      // application-wide style sheet before the next screen.
      velto::applyFirstFrameTheme(*app);
    }
    velto::DeploymentSettings::load(host->executableDir());
    velto::StorageService::configure(host->messenger());
    velto::RemoteConfigService::instance().setMessenger(host->messenger());

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    g_root = new velto::RootView(view);
    layout->addWidget(g_root);

    velto::MainHelperOptions options;
    options.messenger = host->messenger();
    options.cloudOptions = velto::DeploymentSettings::current().cloudOptions;
    velto::detach(start(QPointer<QWidget>(g_root.data()), std::move(options)), QStringLiteral("start-up"));
    return true;
  } catch (...) {
    velto::reportCurrentException(QString());
    return false;
  }
}

// Called by the engine before it shuts down, while the view still exists.
extern "C" __attribute__((visibility("default"))) void velto_shutdown() {
  g_root = nullptr;
  // The services stay, but the store's thread ends here: a job still running at exit would use
  // objects and statics that the main thread destroys meanwhile. Jobs already started finish (a
  // queued write is kept); later ones never run.
  velto::AppDatabase::closeAll();
}
