#include "connectivity/connectivity_plugin.h"

namespace velto::plugins {

ConnectivityPlugin::ConnectivityPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_registrar(registrar) {}

QCoro::Task<QVariant> ConnectivityPlugin::handle(QString method, QVariant arguments) {
  Q_UNUSED(arguments);
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
  co_return QVariant();
}

}  // namespace velto::plugins

void ConnectivityPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::ConnectivityPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::ConnectivityPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
