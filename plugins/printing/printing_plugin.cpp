#include "printing/printing_plugin.h"

namespace velto::plugins {

PrintingPlugin::PrintingPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_registrar(registrar) {}

QCoro::Task<QVariant> PrintingPlugin::handle(QString method, QVariant arguments) {
  Q_UNUSED(arguments);
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
  co_return QVariant();
}

}  // namespace velto::plugins

void PrintingPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::PrintingPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::PrintingPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
