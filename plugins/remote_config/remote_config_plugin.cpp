/*
 * Keeps a map of text settings fetched as a JSON object over HTTP, laid over defaults supplied by
 * the caller. Channel calls arrive in handle, which changes the settings, answers reads from
 * memory or runs a fetch. A fetch passes the throttle, downloads and checks the document, and only
 * then replaces the activated map and saves it, so a failed one leaves the earlier values in
 * place. The constructor loads the saved values and fetch time; the address to fetch from, the
 * defaults and the time settings live in memory and must be set again after a start.
 */
#include "remote_config/remote_config_plugin.h"

#include "common/plugin_arguments.h"
#include "engine/whole_number.h"

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <limits>

Q_LOGGING_CATEGORY(lcRemoteConfig, "velto.plugin.remote_config")

namespace velto::plugins {

namespace {
// Written into the kept file and compared on load. After a change of this number, files written
// before are ignored and the values come from the defaults until the next successful fetch.
constexpr int kStorageVersion = 1;

// One configuration value as text: texts stay as they are, everything else is written as JSON.
QString jsonValueText(const QJsonValue& value) {
  if (value.isString()) {
    return value.toString();
  }
  if (value.isObject()) {
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  }
  if (value.isArray()) {
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  }
  // Numbers and booleans: their JSON spelling, taken from a one-element array.
  const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  // Cuts off the two brackets: true is written as "[true]", 6 characters, and the 4 from position
  // 1 are "true".
  return QString::fromUtf8(text.mid(1, text.size() - 2));
}

// Null entries are left out, so a null in a fetched document makes its key fall back to the
// default.
QMap<QString, QString> textValues(const QJsonObject& object) {
  QMap<QString, QString> values;
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    if (it.value().isNull() || it.value().isUndefined()) {
      continue;
    }
    values.insert(it.key(), jsonValueText(it.value()));
  }
  return values;
}

QJsonObject toJsonObject(const QMap<QString, QString>& values) {
  QJsonObject object;
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    object.insert(it.key(), it.value());
  }
  return object;
}

QUrl httpUrl(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
    throw args::badArguments(QStringLiteral("The remote configuration address must be an http or https address."));
  }
  return url;
}

engine::ChannelError fetchError(const QString& code, const QString& message) { return {code, message}; }
}  // namespace

RemoteConfigPlugin::RemoteConfigPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent),
      m_registrar(registrar),
      m_network(new QNetworkAccessManager(this)),
      m_now([] { return QDateTime::currentMSecsSinceEpoch(); }) {
  // Runs before the registration function installs the call handler, so the first getString
  // already sees the values kept from the last run.
  load();
}

QString RemoteConfigPlugin::storagePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/remote_config.json");
}

QCoro::Task<QVariant> RemoteConfigPlugin::handle(QString method, QVariant arguments) {
  if (method == QLatin1String("setEndpoint")) {
    setEndpoint(args::requireString(args::map(arguments), QStringLiteral("url")));
    co_return QVariant();
  }
  if (method == QLatin1String("setConfigSettings")) {
    const QVariantMap map = args::map(arguments);
    const std::optional<qint64> timeout = args::optionalInteger(map, QStringLiteral("fetchTimeout"));
    const std::optional<qint64> interval = args::optionalInteger(map, QStringLiteral("minimumFetchInterval"));
    const std::optional<QString> url = args::optionalString(map, QStringLiteral("url"));
    // Both ranges are checked before anything is applied, and the address, which can still be
    // refused, is applied first. A bad call therefore changes none of the three settings.
    if (timeout && *timeout <= 0) {
      throw args::badArguments(QStringLiteral("The fetch time-out must be above zero."));
    }
    if (interval && *interval < 0) {
      throw args::badArguments(QStringLiteral("The minimum fetch interval cannot be negative."));
    }
    if (url) {
      setEndpoint(*url);
    }
    if (timeout) {
      m_fetchTimeoutMs = *timeout;
    }
    if (interval) {
      m_minimumFetchIntervalMs = *interval;
    }
    co_return QVariant();
  }
  if (method == QLatin1String("setDefaults")) {
    const QVariantMap map = args::map(arguments);
    // The detour through a JSON object gives defaults the same text form as fetched values: the
    // number 12 reads as "12" from either source.
    m_defaults = textValues(QJsonObject::fromVariantMap(map));
    co_return QVariant();
  }
  if (method == QLatin1String("fetchAndActivate")) {
    co_return co_await fetchAndActivate();
  }
  if (method == QLatin1String("getString")) {
    const QString key = args::requireString(args::map(arguments), QStringLiteral("key"));
    // Looks for the key itself, not for a non-empty value, so an activated empty text still wins
    // over the default.
    const auto active = m_activated.constFind(key);
    if (active != m_activated.constEnd()) {
      co_return active.value();
    }
    co_return m_defaults.value(key, QString());
  }
  if (method == QLatin1String("getAll")) {
    QVariantMap all;
    // The defaults go in first, so that an activated value with the same key overwrites its
    // default.
    for (auto it = m_defaults.constBegin(); it != m_defaults.constEnd(); ++it) {
      all.insert(it.key(), it.value());
    }
    for (auto it = m_activated.constBegin(); it != m_activated.constEnd(); ++it) {
      all.insert(it.key(), it.value());
    }
    co_return all;
  }
  if (method == QLatin1String("info")) {
    // The status belongs to the last attempt, but the time to the last success, so "failure" can
    // stand beside an older time. After a restart the time may be loaded while the status is still
    // "noFetchYet".
    co_return QVariantMap{
        {QStringLiteral("lastFetchStatus"), m_lastFetchStatus},
        {QStringLiteral("lastFetchTime"), m_lastFetchMs ? QVariant(*m_lastFetchMs) : QVariant()},
        {QStringLiteral("fetchTimeout"), m_fetchTimeoutMs},
        {QStringLiteral("minimumFetchInterval"), m_minimumFetchIntervalMs},
    };
  }
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
}

// The address is checked before the assignment, so a refused one leaves the old address in use.
// The activated values stay until a fetch from the new address succeeds.
void RemoteConfigPlugin::setEndpoint(const QString& text) { m_endpoint = httpUrl(text); }

// Each co_await returns control to the event loop, and the plugin may be destroyed before the
// coroutine goes on. That is why self is checked after each wait, before a member or the reply is
// touched. Failures are thrown as channel errors; the result only tells whether the values
// changed.
QCoro::Task<bool> RemoteConfigPlugin::fetchAndActivate() {
  QPointer<RemoteConfigPlugin> self(this);
  // One fetch at a time: a second caller waits for the running one and then sees its outcome
  // through the minimum fetch interval.
  while (m_fetching) {
    co_await qCoro(this, &RemoteConfigPlugin::fetchEnded);
    if (!self) {
      throw engine::ChannelError(QStringLiteral("shut-down"), QStringLiteral("The engine has shut down."));
    }
  }
  if (m_endpoint.isEmpty()) {
    throw fetchError(QStringLiteral("no-endpoint"), QStringLiteral("No remote configuration address is set."));
  }
  const qint64 now = m_now();
  // Throttles only after an earlier success from the same address. With a success at 1000000 and
  // the default interval of 43200000, a call at 44199999 is answered with false and one at
  // 44200000 goes out. A clock set back behind the last fetch does not throttle, as it could
  // otherwise block fetches for a long time. An interval of 0 switches the throttle off.
  if (m_lastFetchMs && m_lastFetchEndpoint == m_endpoint && now >= *m_lastFetchMs &&
      now - *m_lastFetchMs < m_minimumFetchIntervalMs) {
    m_lastFetchStatus = QStringLiteral("throttled");
    co_return false;
  }

  // There is no wait between the loop's last test of this flag and this line, so two callers
  // cannot both get here.
  m_fetching = true;
  QNetworkRequest request(m_endpoint);
  request.setRawHeader("Accept", "application/json");
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* raw = m_network->get(request);
  // The reply belongs to the network manager, which goes with the plugin.
  const auto dropReply = qScopeGuard([reply = QPointer<QNetworkReply>(raw)] {
    if (reply) {
      reply->deleteLater();
    }
  });
  bool timedOut = false;
  QTimer timer;
  timer.setSingleShot(true);
  // The flag is set before the abort, because aborting finishes the reply and can resume the
  // coroutine at once.
  QObject::connect(&timer, &QTimer::timeout, raw, [raw, &timedOut] {
    timedOut = true;
    raw->abort();
  });
  // QTimer takes an int, so longer times are capped at 2147483647 ms, nearly 25 days, instead of
  // overflowing.
  timer.start(static_cast<int>(std::min<qint64>(m_fetchTimeoutMs, std::numeric_limits<int>::max())));
  co_await qCoro(raw).waitForFinished();
  timer.stop();
  if (!self) {
    throw engine::ChannelError(QStringLiteral("shut-down"), QStringLiteral("The engine has shut down."));
  }
  m_fetching = false;
  Q_EMIT fetchEnded();

  const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Tested before the general error check: an aborted reply reports an error too and would pass
  // for a plain network failure.
  if (timedOut) {
    m_lastFetchStatus = QStringLiteral("failure");
    qCWarning(lcRemoteConfig) << "remote configuration fetch timed out after" << m_fetchTimeoutMs << "ms";
    throw fetchError(QStringLiteral("fetch-timeout"),
                     QStringLiteral("The remote configuration did not arrive within %1 ms.").arg(m_fetchTimeoutMs));
  }
  // The status reads as 0 when no HTTP answer came. The range check also refuses answers that Qt
  // does not report as errors, such as 304.
  if (raw->error() != QNetworkReply::NoError || status < 200 || status > 299) {
    m_lastFetchStatus = QStringLiteral("failure");
    const QString reason =
        raw->error() != QNetworkReply::NoError ? raw->errorString() : QStringLiteral("HTTP status %1").arg(status);
    qCWarning(lcRemoteConfig).noquote() << "remote configuration fetch failed:" << reason;
    throw fetchError(QStringLiteral("fetch-failed"),
                     QStringLiteral("The remote configuration could not be fetched: %1").arg(reason));
  }

  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(raw->readAll(), &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    m_lastFetchStatus = QStringLiteral("failure");
    throw fetchError(QStringLiteral("bad-document"), QStringLiteral("The remote configuration is not a JSON object."));
  }
  QJsonObject entries = document.object();
  // With an "entries" member only its content counts: {"entries": {"a": 1}, "b": 2} yields just a
  // = "1". A null there gives an empty map, which puts every key back to its default. In the bare
  // form, a setting called "entries" with a text value is refused.
  if (entries.contains(QStringLiteral("entries"))) {
    const QJsonValue inner = entries.value(QStringLiteral("entries"));
    if (!inner.isObject() && !inner.isNull()) {
      m_lastFetchStatus = QStringLiteral("failure");
      throw fetchError(QStringLiteral("bad-document"),
                       QStringLiteral("The remote configuration entries are malformed."));
    }
    entries = inner.toObject();
  }
  const QMap<QString, QString> fetched = textValues(entries);
  // Compared before the map is replaced, and as text, so a value going from 1 to "1" is no change.
  // The new map replaces the old one as a whole; keys missing from the document disappear.
  const bool changed = fetched != m_activated;
  m_activated = fetched;
  m_lastFetchMs = m_now();
  m_lastFetchEndpoint = m_endpoint;
  m_lastFetchStatus = QStringLiteral("success");
  // A failed save is only logged: the new values stay active in memory and the fetch still counts
  // as a success.
  save();
  co_return changed;
}

// A missing file is the normal first start and is not logged. Each early return leaves the
// activated values empty and the fetch time unset, so the first fetch is not throttled.
void RemoteConfigPlugin::load() {
  QFile file(storagePath());
  if (!file.exists()) {
    return;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcRemoteConfig).noquote() << "cannot read the kept remote configuration:" << file.errorString();
    return;
  }
  std::optional<Kept> kept = readKept(file.readAll());
  if (!kept) {
    qCWarning(lcRemoteConfig) << "the kept remote configuration is unreadable; starting without it";
    return;
  }
  m_activated = std::move(kept->activated);
  m_lastFetchMs = kept->lastFetchMs;
  m_lastFetchEndpoint = kept->lastFetchEndpoint;
}

std::optional<RemoteConfigPlugin::Kept> RemoteConfigPlugin::readKept(const QByteArray& text) {
  const QJsonDocument document = QJsonDocument::fromJson(text);
  const QJsonObject root = document.object();
  // Text that is not JSON gives an empty object, and a missing version reads as 0, so both are
  // refused here.
  if (!document.isObject() || root.value(QStringLiteral("version")).toInt() != kStorageVersion) {
    return std::nullopt;
  }
  Kept kept;
  kept.activated = textValues(root.value(QStringLiteral("activated")).toObject());
  const QJsonValue fetchedAt = root.value(QStringLiteral("lastFetchTime"));
  kept.lastFetchMs = fetchedAt.isDouble() ? numbers::wholeNumber<qint64>(fetchedAt.toDouble()) : std::nullopt;
  if (kept.lastFetchMs) {
    // The address matters only together with a time, since the throttle needs both.
    kept.lastFetchEndpoint = QUrl(root.value(QStringLiteral("endpoint")).toString());
  }
  return kept;
}

void RemoteConfigPlugin::save() const {
  const QString path = storagePath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    qCWarning(lcRemoteConfig).noquote() << "cannot create the folder for" << path;
    return;
  }
  QJsonObject root{
      {QStringLiteral("version"), kStorageVersion},
      {QStringLiteral("activated"), toJsonObject(m_activated)},
      {QStringLiteral("endpoint"), m_lastFetchEndpoint.toString()},
  };
  if (m_lastFetchMs) {
    // JSON numbers are doubles, which hold whole numbers exactly up to 9007199254740992, far
    // beyond present times in milliseconds.
    root.insert(QStringLiteral("lastFetchTime"), static_cast<double>(*m_lastFetchMs));
  }
  QSaveFile file(path);
  // The steps are chained: if opening or writing fails, commit is not reached and the earlier file
  // stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
    qCWarning(lcRemoteConfig).noquote() << "cannot keep the remote configuration:" << file.errorString();
  }
}

}  // namespace velto::plugins

// The messenger becomes the plugin's parent and deletes it, so the handler holds a plain pointer
// and nothing here frees the plugin.
void RemoteConfigPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  auto* plugin = new velto::plugins::RemoteConfigPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::RemoteConfigPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
