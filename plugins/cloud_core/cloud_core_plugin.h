#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QObject>

namespace velto::plugins {

class CloudCorePlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "CloudCorePlugin";
  static constexpr const char* kChannel = "velto/cloud_core";

  explicit CloudCorePlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

 private:
  engine::PluginRegistrar* m_registrar;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void CloudCorePluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
