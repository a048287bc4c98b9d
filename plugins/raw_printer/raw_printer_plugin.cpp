#include "raw_printer/raw_printer_plugin.h"

namespace velto::plugins {

RawPrinterPlugin::RawPrinterPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_registrar(registrar) {}

QCoro::Task<QVariant> RawPrinterPlugin::handle(QString method, QVariant arguments) {
  Q_UNUSED(arguments);
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
  co_return QVariant();
}

}  // namespace velto::plugins

void RawPrinterPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::RawPrinterPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::RawPrinterPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
