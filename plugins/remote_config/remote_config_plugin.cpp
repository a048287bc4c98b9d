#include "remote_config/remote_config_plugin.h"

namespace velto::plugins {

RemoteConfigPlugin::RemoteConfigPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_registrar(registrar) {}

QCoro::Task<QVariant> RemoteConfigPlugin::handle(QString method, QVariant arguments) {
  Q_UNUSED(arguments);
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
  co_return QVariant();
}

}  // namespace velto::plugins

void RemoteConfigPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::RemoteConfigPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::RemoteConfigPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
