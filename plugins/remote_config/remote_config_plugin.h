#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QMap>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace velto::plugins {

// Remote configuration: string values fetched as one JSON document over HTTP, activated at once,
// kept on disk so a start without network still has the values of the last successful fetch.
//
// Channel "velto/remote_config" (every duration in milliseconds):
//   setEndpoint {url: text}                  -> null. An http or https address with a host, else
//                                               "bad-arguments".
//   setConfigSettings {fetchTimeout?: int > 0, minimumFetchInterval?: int >= 0, url?: text}
//                                            -> null. Defaults: 60000 and 43200000 (12 h).
//   setDefaults {key: value, ...}            -> null. Replaces the defaults; each value is kept as
//                                               text (texts as they are, numbers and booleans
//                                               written out, lists and maps as compact JSON).
//   fetchAndActivate                         -> bool: true when the activated values changed.
//       Within minimumFetchInterval of the last successful fetch from the same address nothing is
//       sent and the answer is false. The document is a JSON object, either
//       {"entries": {key: value, ...}, ...} or the entries themselves ({"appSettings": "<json>"}).
//       Errors (the activated values stay as they were): "no-endpoint", "fetch-timeout",
//       "fetch-failed" (network error or HTTP status outside 2xx), "bad-document".
//   getString {key: text}                    -> text: the activated value, else the default, else "".
//   getAll                                   -> map of every key to its text (activated values over
//                                               defaults).
//   info -> {lastFetchStatus: "noFetchYet"|"success"|"throttled"|"failure",
//            lastFetchTime: int (ms since the epoch) or null, fetchTimeout, minimumFetchInterval}
//
// The activated values, the time of the last successful fetch and its address are written
// atomically to "remote_config.json" under the application's data folder.
class RemoteConfigPlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "RemoteConfigPlugin";
  static constexpr const char* kChannel = "velto/remote_config";
  static constexpr qint64 kDefaultFetchTimeoutMs = 60000;
  static constexpr qint64 kDefaultMinimumFetchIntervalMs = 12LL * 60 * 60 * 1000;

  explicit RemoteConfigPlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

  // The source of "now" (milliseconds since the epoch) for the minimum fetch interval.
  void setNowSource(std::function<qint64()> now) { m_now = std::move(now); }
  // The file the activated values are kept in.
  static QString storagePath();

  // What the kept file holds. The time of the last fetch (and so its address) is kept only when it
  // is a whole number of milliseconds inside qint64; the values are kept in any case.
  struct Kept {
    QMap<QString, QString> activated;
    std::optional<qint64> lastFetchMs;
    QUrl lastFetchEndpoint;
  };
  // The kept file's text read; nothing when it is not a JSON object of the current version.
  static std::optional<Kept> readKept(const QByteArray& text);

 Q_SIGNALS:
  void fetchEnded();

 private:
  QCoro::Task<bool> fetchAndActivate();
  void setEndpoint(const QString& text);
  void load();
  void save() const;

  engine::PluginRegistrar* m_registrar;
  QNetworkAccessManager* m_network;
  std::function<qint64()> m_now;
  QUrl m_endpoint;
  qint64 m_fetchTimeoutMs = kDefaultFetchTimeoutMs;
  qint64 m_minimumFetchIntervalMs = kDefaultMinimumFetchIntervalMs;
  QMap<QString, QString> m_defaults;
  QMap<QString, QString> m_activated;
  std::optional<qint64> m_lastFetchMs;
  QUrl m_lastFetchEndpoint;
  QString m_lastFetchStatus = QStringLiteral("noFetchYet");
  bool m_fetching = false;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void RemoteConfigPluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
