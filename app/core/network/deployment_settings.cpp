/*
 * Assembles the deployment's settings from a JSON file and the environment and keeps one copy for
 * the run. read() builds a record without touching the shared copy; load() and setCurrent()
 * replace that copy, and current() fills it on first use. Start-up therefore calls load() before
 * anything asks for current(), or the file's values are absent until load() runs.
 */
#include "core/network/deployment_settings.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace velto {

namespace {
// Empty means that nothing was loaded yet, which differs from loaded settings whose values are all
// blank. As a function-local static it is built on first use, whatever the order of static
// initialisation.
std::optional<DeploymentSettings>& stored() {
  static std::optional<DeploymentSettings> settings;
  return settings;
}

// Every setting is text; a value of another kind is ignored.
using json::lenient;
// The nested "cloudOptions" object is not listed here, because read() parses it separately with
// kCloudFields.
const auto kRootFields = std::make_tuple(lenient("telemetryIngestionKey", &DeploymentSettings::telemetryIngestionKey));
const auto kCloudFields = std::make_tuple(
    lenient("apiKey", &CloudOptions::apiKey), lenient("appId", &CloudOptions::appId),
    lenient("messagingSenderId", &CloudOptions::messagingSenderId), lenient("projectId", &CloudOptions::projectId),
    lenient("authDomain", &CloudOptions::authDomain), lenient("storageBucket", &CloudOptions::storageBucket),
    lenient("measurementId", &CloudOptions::measurementId));

// Presence decides, not content: a variable set to an empty string still replaces the file's value
// with a blank one, while an absent variable leaves the target alone.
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

// All seven keys are present in the map, with an empty string for an unset option.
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
      // False for malformed JSON as well as for a valid document with another root, such as an
      // array; both keep the defaults.
      if (document.isObject()) {
        const QJsonObject root = document.object();
        // This assigns the whole record, so the cloud options must be filled in afterwards. A
        // missing "cloudOptions" becomes an empty object.
        settings = json::readRecord<DeploymentSettings>("settings", root, kRootFields);
        settings.cloudOptions = json::readRecord<CloudOptions>(
            "cloudOptions", root.value(QStringLiteral("cloudOptions")).toObject(), kCloudFields);
      } else {
        // Only the file name: the content may hold keys.
        qCWarning(lcDeployment).noquote() << "deployment settings file is not a JSON object:" << settingsFile;
      }
    } else {
      qCWarning(lcDeployment).noquote() << "cannot read the deployment settings file" << settingsFile;
    }
  }
  // Runs whatever became of the file, so the environment alone can supply every setting.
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
    // An empty path skips the file.
    stored() = read(QString());
  }
  return *stored();
}

void DeploymentSettings::load(const QString& programDir) {
  // An empty folder is passed on as an empty path, since QDir would otherwise resolve the file
  // name against the working directory.
  stored() = read(programDir.isEmpty() ? QString() : QDir(programDir).filePath(kFileName));
}

void DeploymentSettings::setCurrent(const DeploymentSettings& settings) { stored() = settings; }

}  // namespace velto
