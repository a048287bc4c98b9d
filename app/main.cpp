#include "core/network/deployment_settings.h"
#include "core/services/remote_config_service.h"
#include "core/services/remote_config_startup.h"
#include "core/services/storage_service.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler_guards.h"
#include "engine/app_host.h"
#include "widgets/root_view.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
QPointer<velto::RootView> g_root;

// Start-up steps of the core services: cloud set-up with the remote flags, telemetry, then the
// clearing of a session left by an earlier installation.
QCoro::Task<> startCoreServices(QPointer<velto::engine::Messenger> messenger) {
  co_await velto::initializeCloudAndTelemetry(messenger.data(), velto::DeploymentSettings::current().cloudOptions);
  co_await velto::StorageService::instance().clearIfFirstLaunch();
}
}  // namespace

// The application's default entry point, called by the engine with the arguments and the view.
extern "C" __attribute__((visibility("default"))) bool velto_main(velto::engine::AppHost* host) {
  // Every failure that escapes from here on reaches telemetry.
  velto::installErrorGuards();
  try {
    QWidget* view = host->rootView();
    if (!view) {
      return false;
    }
    velto::DeploymentSettings::load(host->executableDir());
    velto::StorageService::configure(host->messenger());
    velto::RemoteConfigService::instance().setMessenger(host->messenger());
    velto::detach(startCoreServices(host->messenger()));

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    g_root = new velto::RootView(view);
    layout->addWidget(g_root);
    return true;
  } catch (...) {
    velto::reportCurrentException(QString());
    return false;
  }
}

// Called by the engine before it shuts down, while the view still exists.
extern "C" __attribute__((visibility("default"))) void velto_shutdown() { g_root = nullptr; }
