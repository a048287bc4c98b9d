#pragma once

#include "core/utils/await_guard.h"
#include "engine/messenger.h"

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace velto {

// Where the reachability probe connects: the API endpoint's host and port (the URL's own port, or
// 443 for https/wss and 80 for any other scheme).
struct ProbeTarget {
  QString host;
  quint16 port = 0;
  bool operator==(const ProbeTarget&) const = default;
};

// The one way the application asks whether the server can be reached. Two forms, neither fails:
// `probe` checks now (a check that fails counts as offline); `knownOnline` takes the last published
// state when it says online and checks now only otherwise.
class ConnectivityCheck {
 public:
  virtual ~ConnectivityCheck() = default;
  // A fresh check; it publishes and gives the result.
  virtual QCoro::Task<bool> checkNow() = 0;
  // The last published state, without a check.
  virtual bool isOnline() const = 0;

  QCoro::Task<bool> probe();
  QCoro::Task<bool> knownOnline();
};

// Whether the API host can be reached. Combines the platform's connectivity monitor (served on the
// "velto/connectivity" channel, which only knows whether some network interface is up) with a bare
// TCP connect to the API host.
//
// Channel contract:
//   app -> plugin  "velto/connectivity"         "check"  -> list of interface kinds ("ethernet", "wifi",
//                                                           "mobile", "vpn", "other", "none", ...)
//                                               "listen" -> starts change events (answer ignored)
//   plugin -> app  "velto/connectivity/events"  "changed" with the new list of interface kinds
class ConnectivityService : public QObject, public ConnectivityCheck {
  Q_OBJECT
 public:
  static constexpr const char* kChannel = "velto/connectivity";
  static constexpr const char* kEventsChannel = "velto/connectivity/events";
  static constexpr std::chrono::milliseconds kProbeTimeout{2000};
  static constexpr std::chrono::milliseconds kProbeReuse{5000};

  // `apiEndpoint` is the main API endpoint (its host and port are probed). Starts the first check
  // at once without waiting for it; its failure goes to the unhandled-error reporter.
  ConnectivityService(engine::Messenger* messenger, QUrl apiEndpoint, QObject* parent = nullptr);
  ~ConnectivityService() override;

  // Asks the platform and, when some network is up, probes the API host. Publishes the result and
  // gives it. A failure of the platform query reaches the caller.
  QCoro::Task<bool> checkNow() override;

  // The last published state (false until the first check ends).
  bool isOnline() const override { return m_isOnline; }

  const ProbeTarget& probeTarget() const { return m_target; }
  static ProbeTarget probeTargetFor(const QUrl& endpoint);
  // Whether a list of interface kinds from the platform means that some network is up.
  static bool hasNetwork(const QStringList& kinds);

 Q_SIGNALS:
  // Every published state, also when it repeats the previous one.
  void onConnectivityChanged(bool isOnline);

 private:
  QCoro::Task<bool> probeInternet();
  QCoro::Task<> handleChange(QStringList kinds);
  QCoro::Task<> listenToPlatform();
  QCoro::Task<QVariant> handleEvent(QString method, QVariant arguments);
  void setOnline(bool online);

  engine::Messenger* m_messenger;
  engine::MethodChannel m_channel;
  ProbeTarget m_target;
  bool m_isOnline = false;
  std::optional<QDateTime> m_lastSuccessfulProbe;
  std::optional<QStringList> m_lastEvent;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

// Reads a list of interface kinds as the platform sends it (a list of texts, or one text).
QStringList connectivityKindsFromVariant(const QVariant& value);

}  // namespace velto
