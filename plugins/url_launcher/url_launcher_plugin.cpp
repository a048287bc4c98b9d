#include "url_launcher/url_launcher_plugin.h"

namespace velto::plugins {

UrlLauncherPlugin::UrlLauncherPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_registrar(registrar) {}

QCoro::Task<QVariant> UrlLauncherPlugin::handle(QString method, QVariant arguments) {
  Q_UNUSED(arguments);
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
  co_return QVariant();
}

}  // namespace velto::plugins

void UrlLauncherPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::UrlLauncherPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::UrlLauncherPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
