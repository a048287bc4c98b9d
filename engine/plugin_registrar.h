#pragma once

#include "engine/export.h"
#include "engine/messenger.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace velto::engine {

// What a plugin receives at registration: the messenger to serve its channels on, and the view
// (the parent for any native dialog it opens).
class VELTO_ENGINE_EXPORT PluginRegistrar {
 public:
  PluginRegistrar(QString pluginName, Messenger* messenger, QWidget* view);
  const QString& pluginName() const { return m_pluginName; }
  Messenger* messenger() const { return m_messenger; }
  QWidget* view() const { return m_view; }

 private:
  QString m_pluginName;
  QPointer<Messenger> m_messenger;
  QPointer<QWidget> m_view;
};

// The engine as the source of plugin registrars.
class VELTO_ENGINE_EXPORT PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;
  virtual PluginRegistrar* registrarForPlugin(const char* pluginName) = 0;
};

}  // namespace velto::engine
