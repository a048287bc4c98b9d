/*
 * Fetches the remote flags over a method channel and holds the last settings that parsed. One run
 * sends the configuration calls under a timeout, then reads the activated text whether or not they
 * succeeded, and replaces the stored settings only if the whole text parses. A run whose fetch
 * failed leaves the service uninitialized, so calling it again repeats the sequence. The messenger
 * and document URL have to be set beforehand.
 */
#include "core/services/remote_config_service.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/network/execute_with_timeout.h"

#include <QJsonDocument>

namespace velto {

namespace {
RemoteConfigService* g_remoteConfigOverride = nullptr;
}

RemoteConfigService::RemoteConfigService(engine::Messenger* messenger) : m_messenger(messenger) {}

RemoteConfigService& RemoteConfigService::instance() {
  if (g_remoteConfigOverride) {
    return *g_remoteConfigOverride;
  }
  static RemoteConfigService service;
  return service;
}

void RemoteConfigService::setInstance(RemoteConfigService* service) { g_remoteConfigOverride = service; }

namespace {
// Arguments are built outside the coroutines (GCC 12 refuses QStringLiteral inside a braced list in a
// co_await expression; docs/coroutines.md).
QVariantMap configSettingsArguments(const QString& documentUrl) {
  return {{QStringLiteral("fetchTimeoutSeconds"), qint64(RemoteConfigService::kFetchTimeout.count())},
          {QStringLiteral("minimumFetchIntervalSeconds"), qint64(RemoteConfigService::kMinimumFetchInterval.count())},
          {QStringLiteral("url"), documentUrl}};
}
QVariantMap defaultsArguments() {
  return {{QStringLiteral("defaults"), QVariantMap{{RemoteConfigService::kSettingsKey, QStringLiteral("{}")}}}};
}
QVariantMap getStringArguments() { return {{QStringLiteral("key"), RemoteConfigService::kSettingsKey}}; }
const QString kSetConfigSettings = QStringLiteral("setConfigSettings");
const QString kSetDefaults = QStringLiteral("setDefaults");
const QString kFetchAndActivate = QStringLiteral("fetchAndActivate");
const QString kGetString = QStringLiteral("getString");

engine::ChannelError noMessenger() {
  return engine::ChannelError(QStringLiteral("channel-error"), QStringLiteral("no messenger for remote configuration"));
}
}  // namespace

QCoro::Task<> RemoteConfigService::configureAndFetch() {
  if (!m_messenger) {
    throw noMessenger();
  }
  engine::MethodChannel channel(m_messenger, kChannel);
  // Settings and defaults go first, one awaited after the other, so that the fetch already runs
  // with this URL and interval; a call that throws skips the rest.
  QCoro::Task<QVariant> settings = channel.invoke(kSetConfigSettings, configSettingsArguments(m_documentUrl));
  co_await std::move(settings);
  QCoro::Task<QVariant> defaults = channel.invoke(kSetDefaults, defaultsArguments());
  co_await std::move(defaults);
  QCoro::Task<QVariant> fetch = channel.invoke(kFetchAndActivate, QVariant());
  co_await std::move(fetch);
}

QCoro::Task<QString> RemoteConfigService::readSettingsText() {
  if (!m_messenger) {
    // Empty text makes applySettingsText return early, so the current settings stay.
    co_return QString();
  }
  engine::MethodChannel channel(m_messenger, kChannel);
  QCoro::Task<QVariant> read = channel.invoke(kGetString, getStringArguments());
  const QVariant value = co_await std::move(read);
  co_return value.toString();
}

QCoro::Task<> RemoteConfigService::initialize() {
  if (m_initialized) {
    co_return;
  }
  bool fetched = false;
  try {
    // The fetch gives up after 10 s whatever the plugin does.
    QCoro::Task<> fetch = executeWithTimeout(configureAndFetch(), kFetchTimeout);
    co_await std::move(fetch);
    fetched = true;
  } catch (const std::exception& error) {
    qCWarning(lcRemoteConfig).noquote() << "remote configuration fetch failed:" << error.what();
  }
  try {
    // Ten seconds after a successful fetch, one second after a failed one: a fetch that times out
    // at 10 s and a read that does too end the run after about 11 s.
    QCoro::Task<QString> read = executeWithTimeout(readSettingsText(), fetched ? kFetchTimeout : kFallbackReadTimeout);
    const QString text = co_await std::move(read);
    applySettingsText(text);
    m_initialized = fetched;
  } catch (const std::exception& error) {
    qCWarning(lcRemoteConfig).noquote() << "remote configuration could not be read:" << error.what();
  }
}

void RemoteConfigService::applySettingsText(const QString& text) {
  if (text.isEmpty()) {
    return;
  }
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
  // Malformed text yields a null document, so this one test covers syntax errors as well as arrays
  // such as [1].
  if (!document.isObject()) {
    qCDebug(lcRemoteConfig) << "appSettings is not a JSON object; keeping the current settings";
    return;
  }
  try {
    // The record is built in full before the assignment, so a throw leaves m_settings untouched.
    // Keys missing from the text go back to their defaults, not to earlier values: "{}" resets
    // every flag.
    m_settings = AppSettingsModel::fromJson(document.object());
  } catch (const json::JsonTypeError& error) {
    qCDebug(lcRemoteConfig) << "appSettings ignored:" << error.what();
  }
}

}  // namespace velto
