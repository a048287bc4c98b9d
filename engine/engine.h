#pragma once

#include "engine/app_host.h"
#include "engine/export.h"
#include "engine/messenger.h"
#include "engine/plugin_registrar.h"
#include "engine/project_paths.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

namespace velto::engine {

class EngineView;

// Hosts the application: loads the application library described by the project record, keeps
// the messenger and the plugin registrars, and starts the application's entry point on a view.
class VELTO_ENGINE_EXPORT Engine : public QObject, public PluginRegistry {
  Q_OBJECT
 public:
  explicit Engine(ProjectPaths project, QObject* parent = nullptr);
  ~Engine() override;

  // Resolves the application library against `executableDir` and finds its entry point.
  // Returns false (with errorString()) when the library or the entry point is missing.
  bool load(const QString& executableDir);
  // Runs the entry point with the arguments and the given view. Returns its result.
  bool run(EngineView* view);
  // Tells the application to stop (its optional shutdown entry point).
  void shutdown();

  QString errorString() const { return m_error; }
  Messenger* messenger() const { return m_messenger; }
  const ProjectPaths& project() const { return m_project; }

  PluginRegistrar* registrarForPlugin(const char* pluginName) override;
  // Names of the plugins that asked for a registrar, in the order they asked.
  QStringList registeredPluginNames() const { return m_registrationOrder; }

  // Re-reads the system fonts and tells the application through `systemFontsChanged`.
  void reloadSystemFonts();

 Q_SIGNALS:
  void systemFontsChanged();

 private:
  ProjectPaths m_project;
  QString m_executableDir;
  QString m_error;
  QLibrary m_library;
  AppEntryPointFn m_entry = nullptr;
  AppShutdownFn m_shutdown = nullptr;
  bool m_running = false;
  Messenger* m_messenger;
  QPointer<EngineView> m_view;
  std::map<QString, std::unique_ptr<PluginRegistrar>> m_registrars;
  QStringList m_registrationOrder;
  std::unique_ptr<AppHost> m_host;
};

}  // namespace velto::engine
