#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QVariantMap>

namespace velto {

// The cloud options record handed to the cloud SDK at start-up. Its values belong to the
// deployment; the application passes them on and reads none of them itself.
struct CloudOptions {
  QString apiKey;
  QString appId;
  QString messagingSenderId;
  QString projectId;
  QString authDomain;
  QString storageBucket;
  QString measurementId;

  bool isEmpty() const;
  QVariantMap toVariantMap() const;
  bool operator==(const CloudOptions&) const = default;
};

// Settings of the deployment that must never live in the source: the telemetry ingestion key and
// the cloud options record. Read once at start from the file "velto_settings.json" beside the
// program, then from the environment, which wins:
//
//   {"telemetryIngestionKey": "...",
//    "cloudOptions": {"apiKey": "...", "appId": "...", "messagingSenderId": "...", "projectId": "...",
//                     "authDomain": "...", "storageBucket": "...", "measurementId": "..."}}
//
//   VELTO_TELEMETRY_KEY, VELTO_CLOUD_API_KEY, VELTO_CLOUD_APP_ID, VELTO_CLOUD_MESSAGING_SENDER_ID,
//   VELTO_CLOUD_PROJECT_ID, VELTO_CLOUD_AUTH_DOMAIN, VELTO_CLOUD_STORAGE_BUCKET,
//   VELTO_CLOUD_MEASUREMENT_ID
//
// Every value is empty by default. Values are never written to any log.
class DeploymentSettings {
 public:
  static inline const QString kFileName = QStringLiteral("velto_settings.json");

  QString telemetryIngestionKey;
  CloudOptions cloudOptions;

  // Reads the settings file (missing is fine) and then the environment.
  static DeploymentSettings read(const QString& settingsFile,
                                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

  // The settings of this run: loaded by load() (start-up passes the program's folder), or read from
  // the environment alone on first use when nothing was loaded.
  static const DeploymentSettings& current();
  static void load(const QString& programDir);
  static void setCurrent(const DeploymentSettings& settings);
};

}  // namespace velto
