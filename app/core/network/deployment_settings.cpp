#include "core/network/deployment_settings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <optional>

Q_LOGGING_CATEGORY(lcDeployment, "velto.config")

namespace velto {

namespace {
std::optional<DeploymentSettings>& stored() {
  static std::optional<DeploymentSettings> settings;
  return settings;
}

void takeString(const QJsonObject& object, const char* key, QString& target) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (value.isString()) {
    target = value.toString();
  }
}

void takeEnv(const QProcessEnvironment& environment, const char* name, QString& target) {
  const QString key = QLatin1String(name);
  if (environment.contains(key)) {
    target = environment.value(key);
  }
}
}  // namespace

bool CloudOptions::isEmpty() const {
  return apiKey.isEmpty() && appId.isEmpty() && messagingSenderId.isEmpty() && projectId.isEmpty() &&
         authDomain.isEmpty() && storageBucket.isEmpty() && measurementId.isEmpty();
}

QVariantMap CloudOptions::toVariantMap() const {
  return {{QStringLiteral("apiKey"), apiKey},
          {QStringLiteral("appId"), appId},
          {QStringLiteral("messagingSenderId"), messagingSenderId},
          {QStringLiteral("projectId"), projectId},
          {QStringLiteral("authDomain"), authDomain},
          {QStringLiteral("storageBucket"), storageBucket},
          {QStringLiteral("measurementId"), measurementId}};
}

DeploymentSettings DeploymentSettings::read(const QString& settingsFile, const QProcessEnvironment& environment) {
  DeploymentSettings settings;
  QFile file(settingsFile);
  if (!settingsFile.isEmpty() && file.exists()) {
    if (file.open(QIODevice::ReadOnly)) {
      QJsonParseError error{};
      const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
      if (document.isObject()) {
        const QJsonObject root = document.object();
        takeString(root, "telemetryIngestionKey", settings.telemetryIngestionKey);
        const QJsonObject cloud = root.value(QStringLiteral("cloudOptions")).toObject();
        CloudOptions& o = settings.cloudOptions;
        takeString(cloud, "apiKey", o.apiKey);
        takeString(cloud, "appId", o.appId);
        takeString(cloud, "messagingSenderId", o.messagingSenderId);
        takeString(cloud, "projectId", o.projectId);
        takeString(cloud, "authDomain", o.authDomain);
        takeString(cloud, "storageBucket", o.storageBucket);
        takeString(cloud, "measurementId", o.measurementId);
      } else {
        // Only the file name: the content may hold keys.
        qCWarning(lcDeployment).noquote() << "deployment settings file is not a JSON object:" << settingsFile;
      }
    } else {
      qCWarning(lcDeployment).noquote() << "cannot read the deployment settings file" << settingsFile;
    }
  }
  takeEnv(environment, "VELTO_TELEMETRY_KEY", settings.telemetryIngestionKey);
  CloudOptions& o = settings.cloudOptions;
  takeEnv(environment, "VELTO_CLOUD_API_KEY", o.apiKey);
  takeEnv(environment, "VELTO_CLOUD_APP_ID", o.appId);
  takeEnv(environment, "VELTO_CLOUD_MESSAGING_SENDER_ID", o.messagingSenderId);
  takeEnv(environment, "VELTO_CLOUD_PROJECT_ID", o.projectId);
  takeEnv(environment, "VELTO_CLOUD_AUTH_DOMAIN", o.authDomain);
  takeEnv(environment, "VELTO_CLOUD_STORAGE_BUCKET", o.storageBucket);
  takeEnv(environment, "VELTO_CLOUD_MEASUREMENT_ID", o.measurementId);
  return settings;
}

const DeploymentSettings& DeploymentSettings::current() {
  if (!stored()) {
    stored() = read(QString());
  }
  return *stored();
}

void DeploymentSettings::load(const QString& programDir) {
  stored() = read(programDir.isEmpty() ? QString() : QDir(programDir).filePath(kFileName));
}

void DeploymentSettings::setCurrent(const DeploymentSettings& settings) { stored() = settings; }

}  // namespace velto
