#pragma once

#include "core/services/remote_config_settings.h"
#include "engine/messenger.h"

#include <qcoro/qcorotask.h>
#include <QPointer>

#include <chrono>

namespace velto {

// Fetches the remote settings once at start-up through the remote-configuration plugin and keeps
// the parsed AppSettingsModel; AppConfig reads the flags from here. Process-wide: created on first
// access and kept until exit.
//
// Channel "velto/remote_config" (served by the remote-configuration plugin):
//   "setConfigSettings" {"fetchTimeoutSeconds": 10, "minimumFetchIntervalSeconds": 10800, "url": <doc>}
//   "setDefaults"       {"defaults": {"appSettings": "{}"}}
//   "fetchAndActivate"  -> bool; within the minimum interval of the last successful fetch the plugin
//                          answers from its cache
//   "getString"         {"key": "appSettings"} -> the activated (or default) text
class RemoteConfigService {
 public:
  static inline const QString kChannel = QStringLiteral("velto/remote_config");
  static inline const QString kSettingsKey = QStringLiteral("appSettings");
  static constexpr std::chrono::seconds kFetchTimeout{10};
  static constexpr std::chrono::seconds kMinimumFetchInterval{3 * 3600};
  // How long the fallback read of the last activated values may take once the fetch has failed.
  static constexpr std::chrono::milliseconds kFallbackReadTimeout{1000};

  explicit RemoteConfigService(engine::Messenger* messenger = nullptr);

  // The process-wide instance. Tests may put their own in its place (nullptr restores it).
  static RemoteConfigService& instance();
  static void setInstance(RemoteConfigService* service);

  void setMessenger(engine::Messenger* messenger) { m_messenger = messenger; }
  // The remote-configuration document handed to the plugin (AppConfig::remoteConfigUrl() at start-up).
  void setDocumentUrl(QString url) { m_documentUrl = std::move(url); }

  // Configures, fetches and activates, then parses "appSettings". Never fails: a fetch that fails or
  // does not answer within 10 s leaves the last activated values (or the built-in defaults) in force.
  QCoro::Task<> initialize();

  bool isInitialized() const { return m_initialized; }
  const AppSettingsModel& settings() const { return m_settings; }

  // Applies an "appSettings" text: an empty text changes nothing, and so does one that is not a JSON
  // object or holds a value of the wrong type.
  void applySettingsText(const QString& text);

 private:
  QCoro::Task<> configureAndFetch();
  QCoro::Task<QString> readSettingsText();

  QPointer<engine::Messenger> m_messenger;
  QString m_documentUrl;
  bool m_initialized = false;
  AppSettingsModel m_settings;
};

}  // namespace velto
