#include "deferred_plugin.h"

#include "engine/messenger.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>

#include <memory>

Q_LOGGING_CATEGORY(lcDeferredPlugin, "velto.runner.plugins")

namespace velto::runner {

namespace {

using RegisterFn = void (*)(engine::PluginRegistrar*);

struct DeferredState {
  engine::PluginRegistrar* registrar = nullptr;
  QPointer<engine::Messenger> messenger;
  QString channel;
  QString entryPoint;
  QLibrary library;
  bool registered = false;
};

// Loads the library and lets the plugin register. Throws "missing-plugin" when that fails.
void loadDeferred(DeferredState& state) {
  if (state.registered) {
    // The plugin registered and still this stand-in was called: it does not serve the channel.
    throw engine::ChannelError(QStringLiteral("missing-plugin"),
                               QStringLiteral("The plugin library %1 does not serve the channel %2.")
                                   .arg(state.library.fileName(), state.channel));
  }
  // The plugin's objects live as long as the process: its code is never unmapped.
  state.library.setLoadHints(QLibrary::PreventUnloadHint);
  const auto registerWith =
      reinterpret_cast<RegisterFn>(state.library.resolve(state.entryPoint.toLatin1().constData()));
  if (!registerWith) {
    const QString reason = state.library.errorString();
    qCWarning(lcDeferredPlugin).noquote() << "plugin library not loaded:" << reason;
    throw engine::ChannelError(
        QStringLiteral("missing-plugin"),
        QStringLiteral("The plugin for the channel %1 could not be loaded: %2").arg(state.channel, reason));
  }
  registerWith(state.registrar);
  state.registered = true;
  qCDebug(lcDeferredPlugin).noquote() << "plugin library loaded for" << state.channel;
}

QCoro::Task<QVariant> callDeferred(std::shared_ptr<DeferredState> state, QString method, QVariant arguments) {
  if (!state->messenger) {
    throw engine::ChannelError(QStringLiteral("shut-down"), QStringLiteral("The engine has shut down."));
  }
  loadDeferred(*state);
  // The plugin's own handler now serves the channel.
  co_return co_await state->messenger->invoke(state->channel, std::move(method), std::move(arguments));
}

}  // namespace

void registerDeferredPlugin(engine::PluginRegistrar* registrar, const DeferredPlugin& plugin,
                            const QString& directory) {
  if (!registrar || !registrar->messenger()) {
    return;
  }
  auto state = std::make_shared<DeferredState>();
  state->registrar = registrar;
  state->messenger = registrar->messenger();
  state->channel = QString::fromLatin1(plugin.channel);
  state->entryPoint = QString::fromLatin1(plugin.entryPoint);
  state->library.setFileName(directory + QLatin1Char('/') + QString::fromLatin1(plugin.library));
  registrar->messenger()->setMethodCallHandler(state->channel, [state](QString method, QVariant arguments) {
    return callDeferred(state, std::move(method), std::move(arguments));
  });
}

QString pluginLibraryDirectory() {
  // The engine's library sits in the same folder in the build tree and in an installation.
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&engine::methodNotImplemented), &info) != 0 && info.dli_fname) {
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
  }
  return QCoreApplication::applicationDirPath() + QStringLiteral("/lib");
}

}  // namespace velto::runner
