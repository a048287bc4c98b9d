/*
 * Loads the application from a shared library, finds its entry points by name and runs it on a
 * view. load() must succeed before run(), which hands the application a Host with the arguments,
 * view, messenger and folder. Plugins get their registrars from the same engine and share its
 * messenger. A failing load() or run() returns false and leaves the reason in m_error, and
 * shutdown() reaches the application only after a successful run().
 */
#include "engine/engine.h"

#include "engine/engine_view.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEngine, "velto.engine")

namespace velto::engine {

namespace {

// The view and messenger are held as QPointers, so their getters return null once the object is
// destroyed instead of a dangling pointer.
class Host final : public AppHost {
 public:
  Host(QStringList arguments, EngineView* view, Messenger* messenger, QString executableDir)
      : m_arguments(std::move(arguments)), m_view(view), m_messenger(messenger), m_dir(std::move(executableDir)) {}
  QStringList arguments() const override { return m_arguments; }
  QWidget* rootView() const override { return m_view; }
  Messenger* messenger() const override { return m_messenger; }
  QString executableDir() const override { return m_dir; }

 private:
  QStringList m_arguments;
  QPointer<EngineView> m_view;
  QPointer<Messenger> m_messenger;
  QString m_dir;
};

// The record's paths may use either separator; they are relative to the executable's folder.
QString resolve(const QString& executableDir, QString relative) {
  // Converted first, since a backslash is an ordinary character outside Windows. With the folder
  // /opt/app, "lib\x.so" becomes /opt/app/lib/x.so.
  relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QDir::isAbsolutePath(relative)) {
    return QDir::cleanPath(relative);
  }
  return QDir::cleanPath(QDir(executableDir).filePath(relative));
}

}  // namespace

Engine::Engine(ProjectPaths project, QObject* parent)
    : QObject(parent), m_project(std::move(project)), m_messenger(new Messenger(this)) {}

Engine::~Engine() { shutdown(); }

bool Engine::load(const QString& executableDir) {
  m_executableDir = executableDir;
  const QString path = resolve(executableDir, m_project.appLibraryPath);
  if (!QFileInfo::exists(path)) {
    m_error = QStringLiteral("The application library %1 does not exist.").arg(path);
    return false;
  }
  m_library.setFileName(path);
  // Objects of the application may outlive a shutdown: never unmap its code.
  m_library.setLoadHints(QLibrary::PreventUnloadHint);
  if (!m_library.load()) {
    m_error = QStringLiteral("The application library could not be loaded: %1").arg(m_library.errorString());
    return false;
  }
  const QByteArray entryName =
      m_project.entryPointName.isEmpty() ? QByteArray(kDefaultEntryPoint) : m_project.entryPointName;
  m_entry = reinterpret_cast<AppEntryPointFn>(m_library.resolve(entryName.constData()));
  if (!m_entry) {
    m_error = QStringLiteral("The application library has no entry point %1.").arg(QString::fromLatin1(entryName));
    return false;
  }
  // This entry point is optional: when it is absent the pointer stays null and shutdown() skips
  // the call.
  m_shutdown = reinterpret_cast<AppShutdownFn>(m_library.resolve(kShutdownEntryPoint));
  return true;
}

bool Engine::run(EngineView* view) {
  if (!m_entry || !view) {
    m_error = QStringLiteral("The engine has no application or no view to run.");
    return false;
  }
  m_view = view;
  // Kept as a member so that the pointer given to the entry point stays valid after run() returns.
  m_host = std::make_unique<Host>(m_project.entryPointArguments, view, m_messenger, m_executableDir);
  m_running = m_entry(m_host.get());
  if (!m_running) {
    m_error = QStringLiteral("The application's entry point reported a failure.");
  }
  return m_running;
}

// Clearing m_running makes a second call harmless, which matters because the destructor calls this
// again.
void Engine::shutdown() {
  if (m_running && m_shutdown) {
    m_shutdown();
  }
  m_running = false;
}

PluginRegistrar* Engine::registrarForPlugin(const char* pluginName) {
  const QString name = QString::fromLatin1(pluginName);
  // The engine owns the registrar and returns the same one for a repeated name, though the name is
  // appended to the order list on each call. The view is the one known at creation, null before
  // run().
  auto& slot = m_registrars[name];
  if (!slot) {
    slot = std::make_unique<PluginRegistrar>(name, m_messenger, m_view.data());
  }
  m_registrationOrder.append(name);
  return slot.get();
}

void Engine::reloadSystemFonts() {
  // The application's own font stays: it chose it (bundled faces); the view is only laid out and
  // drawn again with whatever the font database now holds.
  if (m_view) {
    m_view->updateGeometry();
    m_view->update();
  }
  qCInfo(lcEngine) << "system fonts reloaded";
  Q_EMIT systemFontsChanged();
}

PluginRegistrar::PluginRegistrar(QString pluginName, Messenger* messenger, QWidget* view)
    : m_pluginName(std::move(pluginName)), m_messenger(messenger), m_view(view) {}

}  // namespace velto::engine
