/*
 * Keeps named cloud app records in m_apps and answers the channel's calls on them. The
 * registration function at the end creates the plugin and routes the channel to handle, which
 * picks the operation by method name. initializeApp checks and trims the options before it stores
 * anything, and appRecord turns a stored entry into the reply. The records last as long as the
 * plugin object, and errors thrown in the helpers reach the caller through handle's task.
 */
#include "cloud_core/cloud_core_plugin.h"

#include "common/plugin_arguments.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCloudCore, "velto.plugin.cloud_core")

namespace velto::plugins {

namespace {
const QString kApiKey = QStringLiteral("apiKey");
const QString kAppId = QStringLiteral("appId");
const QString kProjectId = QStringLiteral("projectId");
const QString kMessagingSenderId = QStringLiteral("messagingSenderId");
const QString kAuthDomain = QStringLiteral("authDomain");
const QString kStorageBucket = QStringLiteral("storageBucket");
const QString kMeasurementId = QStringLiteral("measurementId");

engine::ChannelError invalidOptions(const QString& message) {
  return engine::ChannelError(QStringLiteral("invalid-options"), message);
}

// Returns the trimmed value, so " abc " is kept as "abc" and "   " counts as missing. A value that
// is not a text fails earlier, in optionalString, with "bad-arguments" instead of
// "invalid-options".
QString requiredOption(const QVariantMap& options, const QString& key) {
  const std::optional<QString> value = args::optionalString(options, key);
  if (!value || value->trimmed().isEmpty()) {
    throw invalidOptions(QStringLiteral("The cloud option \"%1\" is missing.").arg(key));
  }
  return value->trimmed();
}

// Absent, null and blank all become an empty string, so they compare equal when the same app is
// initialised again.
QString optionalOption(const QVariantMap& options, const QString& key) {
  return args::optionalString(options, key).value_or(QString()).trimmed();
}
}  // namespace

CloudCorePlugin::CloudCorePlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_registrar(registrar) {}

QCoro::Task<QVariant> CloudCorePlugin::handle(QString method, QVariant arguments) {
  if (method == QLatin1String("initializeApp")) {
    co_return initializeApp(arguments);
  }
  if (method == QLatin1String("apps")) {
    QVariantList apps;
    if (m_apps.contains(QString::fromLatin1(kDefaultAppName))) {
      apps.append(appRecord(QString::fromLatin1(kDefaultAppName)));
    }
    // QMap iterates in key order, which gives the sorting by name; the default app was added above
    // and is skipped here.
    for (auto it = m_apps.constBegin(); it != m_apps.constEnd(); ++it) {
      if (it.key() != QLatin1String(kDefaultAppName)) {
        apps.append(appRecord(it.key()));
      }
    }
    co_return apps;
  }
  if (method == QLatin1String("deleteApp")) {
    const QString name = args::requireString(args::map(arguments), QStringLiteral("name"));
    co_return m_apps.remove(name) > 0;
  }
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
}

QVariant CloudCorePlugin::initializeApp(const QVariant& arguments) {
  const QVariantMap map = args::map(arguments);
  QString name = args::optionalString(map, QStringLiteral("name")).value_or(QString()).trimmed();
  // A blank name means the default app too: "  " is trimmed to nothing and becomes "[DEFAULT]".
  if (name.isEmpty()) {
    name = QString::fromLatin1(kDefaultAppName);
  }
  const QVariant optionsValue = map.value(QStringLiteral("options"));
  if (optionsValue.typeId() != QMetaType::QVariantMap) {
    throw invalidOptions(QStringLiteral("The cloud options record is missing."));
  }
  const QVariantMap options = optionsValue.toMap();
  // Every option is parsed before m_apps is touched, so a bad one throws without leaving a partial
  // record.
  Options parsed;
  parsed.apiKey = requiredOption(options, kApiKey);
  parsed.appId = requiredOption(options, kAppId);
  parsed.projectId = requiredOption(options, kProjectId);
  parsed.messagingSenderId = optionalOption(options, kMessagingSenderId);
  parsed.authDomain = optionalOption(options, kAuthDomain);
  parsed.storageBucket = optionalOption(options, kStorageBucket);
  parsed.measurementId = optionalOption(options, kMeasurementId);

  const auto existing = m_apps.constFind(name);
  if (existing != m_apps.constEnd()) {
    // The comparison covers all fields, the API key included, and runs on trimmed values. Options
    // that differ only in outer spaces therefore match, while a changed key alone leads to
    // "duplicate-app".
    if (existing.value() == parsed) {
      return appRecord(name);
    }
    throw engine::ChannelError(QStringLiteral("duplicate-app"),
                               QStringLiteral("A cloud app named %1 already exists with other options.").arg(name));
  }
  m_apps.insert(name, parsed);
  // Identifiers only: the API key stays out of every log line.
  qCInfo(lcCloudCore).noquote() << "cloud app" << name << "created for project" << parsed.projectId;
  return appRecord(name);
}

// The name must be a key of m_apps: for an unknown one, value() would give default options and the
// reply would show an app with empty fields. The reply reports the API key only as the flag
// apiKeySet.
QVariantMap CloudCorePlugin::appRecord(const QString& name) const {
  const Options options = m_apps.value(name);
  return {
      {QStringLiteral("name"), name},
      {QStringLiteral("isDefault"), name == QLatin1String(kDefaultAppName)},
      {QStringLiteral("options"),
       QVariantMap{
           {kAppId, options.appId},
           {kProjectId, options.projectId},
           {kMessagingSenderId, options.messagingSenderId},
           {kAuthDomain, options.authDomain},
           {kStorageBucket, options.storageBucket},
           {kMeasurementId, options.measurementId},
           {QStringLiteral("apiKeySet"), !options.apiKey.isEmpty()},
       }},
  };
}

}  // namespace velto::plugins

void CloudCorePluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  // The messenger becomes the plugin's parent and deletes it, so the raw pointer captured below
  // needs no other owner. The registrar must hold a live messenger at this point.
  auto* plugin = new velto::plugins::CloudCorePlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::CloudCorePlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
