#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QObject>

namespace velto::plugins {

class PrintingPlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "PrintingPlugin";
  static constexpr const char* kChannel = "velto/printing";

  explicit PrintingPlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

 private:
  engine::PluginRegistrar* m_registrar;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void PrintingPluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
