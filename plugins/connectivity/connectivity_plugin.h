#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QTimer;

namespace velto::plugins {

// The connectivity monitor: which kinds of network connection are up. It does not say whether a
// server can be reached; the application probes that itself.
//
// Kinds: "ethernet", "wifi", "mobile", "bluetooth", "vpn", "other"; ["none"] alone when no network
// is up. Source: the platform's network information backend (reachability and transport medium)
// when one loads and knows the reachability; otherwise every interface that is up, running, not
// loopback and has an address, by its type.
//
// Channel "velto/connectivity":
//   check                        -> list of kinds.
//   listen                       -> list of kinds now. Starts watching for changes until `cancel`;
//                                   every change is then also sent to the application as the call
//                                   "changed" (argument: the list of kinds) on the channel
//                                   "velto/connectivity/events", when the application serves it.
//   waitForChange {known?: list} -> list of kinds, answered once they differ from `known` (from the
//                                   kinds at the time of the call when `known` is absent); at once
//                                   when they already differ. Answers null when cancelled. One
//                                   call may wait at a time: a second fails with "already-waiting".
//                                   Watches for changes while it waits, also without `listen`.
//   cancel                       -> null. Stops watching and answers a waiting call with null.
class ConnectivityPlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "ConnectivityPlugin";
  static constexpr const char* kChannel = "velto/connectivity";
  static constexpr const char* kEventsChannel = "velto/connectivity/events";
  static constexpr int kPollIntervalMs = 2000;

  struct InterfaceState {
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    QNetworkInterface::InterfaceFlags flags;
    bool hasAddress = false;
  };

  explicit ConnectivityPlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  ~ConnectivityPlugin() override;
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

  // The kinds of the connections that are up, from the interfaces alone.
  static QStringList kindsFromInterfaces(const QList<InterfaceState>& interfaces);
  // The kinds from the platform backend's answer; `interfaceKinds` names the medium when the
  // backend does not know it. Empty when the backend does not know the reachability.
  static QStringList kindsFromBackend(QNetworkInformation::Reachability reachability,
                                      QNetworkInformation::TransportMedium medium, const QStringList& interfaceKinds);

  // Replaces where the kinds come from (tests); an empty function restores the platform.
  void setKindsSource(std::function<QStringList()> source) { m_source = std::move(source); }
  QStringList currentKinds();
  // Reads the kinds again and reports a change to the waiting call and the listener.
  void recheck();

 Q_SIGNALS:
  void wake();

 private:
  QCoro::Task<QVariant> waitForChange(QStringList known);
  QCoro::Task<> sendChange(QStringList kinds);
  void updateWatching();

  engine::PluginRegistrar* m_registrar;
  QPointer<engine::Messenger> m_messenger;
  std::function<QStringList()> m_source;
  QTimer* m_pollTimer;
  bool m_backendTried = false;
  QNetworkInformation* m_backend = nullptr;
  bool m_listening = false;
  bool m_waiting = false;
  bool m_cancelled = false;
  QStringList m_lastKinds;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void ConnectivityPluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
