/*
 * Hosts the engine's view in a top-level window. afterOpen() builds the controller at the client
 * area's size, registers the plugins, embeds the view and asks for a frame; the window is shown
 * from that frame's callback. The plugins come from one table, some registered directly and the
 * rest through registerDeferredPlugin(). m_viewController is null before afterOpen() and again
 * after beforeDestroy(), and the event handler relies on that.
 */
#include "view_host_window.h"

#include "cloud_core/cloud_core_plugin.h"
#include "common/plugin_order.h"
#include "connectivity/connectivity_plugin.h"
#include "deferred_plugin.h"
#include "file_selector/file_selector_plugin.h"
#include "printing/printing_plugin.h"
#include "raw_printer/raw_printer_plugin.h"
#include "remote_config/remote_config_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "url_launcher/url_launcher_plugin.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRunner, "velto.runner")

namespace velto::runner {

namespace {
// A plugin linked into the program registers at once; one built as a shared library of its own is
// loaded when its channel is first called (registerWith is then null).
struct PluginEntry {
  const char* name;
  void (*registerWith)(engine::PluginRegistrar*);
  // Left empty for a plugin that is linked in, since it is read only when registerWith is null.
  DeferredPlugin deferred;
};

// Same order as kPluginRegistrationOrder.
constexpr PluginEntry kPlugins[] = {
    {plugins::ConnectivityPlugin::kRegistrationName,
     nullptr,
     {plugins::ConnectivityPlugin::kChannel, "libplugin_connectivity.so", "ConnectivityPluginRegisterWithRegistrar"}},
    {plugins::FileSelectorPlugin::kRegistrationName,
     nullptr,
     {plugins::FileSelectorPlugin::kChannel, "libplugin_file_selector.so", "FileSelectorPluginRegisterWithRegistrar"}},
    {plugins::CloudCorePlugin::kRegistrationName, &CloudCorePluginRegisterWithRegistrar, {}},
    {plugins::RemoteConfigPlugin::kRegistrationName, &RemoteConfigPluginRegisterWithRegistrar, {}},
    {plugins::SecureStoragePlugin::kRegistrationName,
     nullptr,
     {plugins::SecureStoragePlugin::kChannel, "libplugin_secure_storage.so",
      "SecureStoragePluginRegisterWithRegistrar"}},
    {plugins::PrintingPlugin::kRegistrationName,
     nullptr,
     {plugins::PrintingPlugin::kChannel, "libplugin_printing.so", "PrintingPluginRegisterWithRegistrar"}},
    {plugins::UrlLauncherPlugin::kRegistrationName,
     nullptr,
     {plugins::UrlLauncherPlugin::kChannel, "libplugin_url_launcher.so", "UrlLauncherPluginRegisterWithRegistrar"}},
    {plugins::RawPrinterPlugin::kRegistrationName,
     nullptr,
     {plugins::RawPrinterPlugin::kChannel, "libplugin_raw_printer.so", "RawPrinterPluginRegisterWithRegistrar"}},
};
// Compares the number of entries only; their order is checked one by one in
// registerNativePlugins().
static_assert(std::size(kPlugins) == kPluginRegistrationOrder.size());
}  // namespace

void registerNativePlugins(engine::PluginRegistry* registry) {
  const QString directory = pluginLibraryDirectory();
  for (std::size_t i = 0; i < std::size(kPlugins); ++i) {
    // Q_ASSERT is normally compiled out of release builds, so an entry in the wrong place stops
    // only a debug build.
    Q_ASSERT(kPluginRegistrationOrder[i] == kPlugins[i].name);
    const std::string name(kPlugins[i].name);
    engine::PluginRegistrar* registrar = registry->registrarForPlugin(name.c_str());
    if (kPlugins[i].registerWith) {
      kPlugins[i].registerWith(registrar);
    } else {
      registerDeferredPlugin(registrar, kPlugins[i].deferred, directory);
    }
  }
}

ViewHostWindow::ViewHostWindow(engine::ProjectPaths project) : m_project(std::move(project)) {}

// Called here and not left to the base destructor, because virtual calls made from this body still
// reach this class's overrides.
ViewHostWindow::~ViewHostWindow() { destroyNativeWindow(); }

bool ViewHostWindow::afterOpen() {
  if (!TopLevelWindow::afterOpen()) {
    return false;
  }
  const QRect client = clientRect();
  // The old controller is destroyed before the new one is built; the assignment alone would build
  // the new one first and have both alive for a moment.
  m_viewController.reset();
  m_viewController = std::make_unique<engine::ViewController>(client.width(), client.height(), m_project);
  if (!m_viewController->engine() || !m_viewController->view()) {
    // The message is copied into the window, so errorString() still has it after the controller is
    // gone.
    m_error = m_viewController->errorString();
    qCCritical(lcRunner).noquote() << "the engine could not be set up:" << m_error;
    return false;
  }
  registerNativePlugins(m_viewController->engine());
  embedChild(m_viewController->view());
  // Set before forceRedraw(), so that the requested frame cannot be drawn without the callback in
  // place. m_onShown is read when the callback runs, so setOnShown() may still be called after the
  // window has opened.
  m_viewController->view()->setNextFrameCallback([this] {
    showNormal();
    if (m_onShown) {
      m_onShown();
    }
  });
  m_viewController->forceRedraw();
  return true;
}

void ViewHostWindow::beforeDestroy() {
  if (m_viewController) {
    // The member is already null while the controller's destructor runs, so an event that arrives
    // meanwhile goes straight to the base class. A second call finds null and does nothing.
    auto controller = std::move(m_viewController);
    m_viewController = nullptr;
    controller.reset();
  }
}

bool ViewHostWindow::handleWindowEvent(QEvent* event) {
  if (m_viewController && event->type() == QEvent::ApplicationFontChange) {
    m_viewController->engine()->reloadSystemFonts();
  }
  // The base class gets the font change too; reloading the engine's fonts does not consume the
  // event.
  return TopLevelWindow::handleWindowEvent(event);
}

}  // namespace velto::runner
