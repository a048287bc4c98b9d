#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QMap>
#include <QObject>

namespace velto::plugins {

// The cloud SDK core: the named application records that the remote services hang off. The options
// come from the deployment settings the application reads at start, never from source; the API key
// is kept in memory only and is never logged nor answered back.
//
// Channel "velto/cloud_core":
//   initializeApp {name?: text (default "[DEFAULT]"),
//                  options: {apiKey, appId, projectId: texts, required and not blank;
//                            messagingSenderId, authDomain, storageBucket, measurementId: texts,
//                            optional}}
//                 -> the app record (below). Initialising a name again with the same options
//                    answers the existing record; with other options fails "duplicate-app".
//                    Missing or blank required options fail "invalid-options".
//   apps          -> list of app records, default app first, then by name.
//   deleteApp {name: text} -> true when a record was removed, false when none had that name.
//
// App record: {name, isDefault: bool, options: {appId, projectId, messagingSenderId, authDomain,
//              storageBucket, measurementId, apiKeySet: bool}} — the API key itself is left out.
class CloudCorePlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "CloudCorePlugin";
  static constexpr const char* kChannel = "velto/cloud_core";
  static constexpr const char* kDefaultAppName = "[DEFAULT]";

  struct Options {
    QString apiKey;
    QString appId;
    QString projectId;
    QString messagingSenderId;
    QString authDomain;
    QString storageBucket;
    QString measurementId;
    bool operator==(const Options&) const = default;
  };

  explicit CloudCorePlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

 private:
  QVariant initializeApp(const QVariant& arguments);
  QVariantMap appRecord(const QString& name) const;

  engine::PluginRegistrar* m_registrar;
  QMap<QString, Options> m_apps;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void CloudCorePluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
