#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QObject>

namespace velto::plugins {

class RemoteConfigPlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "RemoteConfigPlugin";
  static constexpr const char* kChannel = "velto/remote_config";

  explicit RemoteConfigPlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

 private:
  engine::PluginRegistrar* m_registrar;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void RemoteConfigPluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
