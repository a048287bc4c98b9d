/*
 * Works out which kinds of network connection are up and reports changes to the application.
 * handle serves the channel's calls, and currentKinds supplies the answers from m_source, the
 * platform backend or the network interfaces, in that order of preference. The poll timer and the
 * backend's signals both lead to recheck, which compares the new kinds with m_lastKinds, passes a
 * difference to a listener through sendChange and emits wake for a pending waitForChange. The
 * flags m_listening and m_waiting decide whether the timer runs, so updateWatching has to follow a
 * change to either.
 */
#include "connectivity/connectivity_plugin.h"

#include "common/plugin_arguments.h"

#include <qcoro/qcorosignal.h>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcConnectivity, "velto.plugin.connectivity")

namespace velto::plugins {

namespace {
const QString kNone = QStringLiteral("none");
// The order in which kinds are listed.
const QStringList kKindOrder{QStringLiteral("ethernet"),  QStringLiteral("wifi"), QStringLiteral("mobile"),
                             QStringLiteral("bluetooth"), QStringLiteral("vpn"),  QStringLiteral("other")};

// No interface type maps to "bluetooth" here; that kind can only come from the backend or from
// m_source.
QString kindOfInterface(QNetworkInterface::InterfaceType type) {
  switch (type) {
    case QNetworkInterface::Ethernet:
      return QStringLiteral("ethernet");
    case QNetworkInterface::Wifi:
      return QStringLiteral("wifi");
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ieee80216:
      return QStringLiteral("mobile");
    case QNetworkInterface::Virtual:
    case QNetworkInterface::Ppp:
      return QStringLiteral("vpn");
    default:
      return QStringLiteral("other");
  }
}

// Brings a list into one canonical form so that two lists can be compared with ==. Duplicates and
// unknown names drop out: {"wifi", "ethernet", "wifi"} becomes {"ethernet", "wifi"}, and an empty
// list becomes {"none"}.
QStringList ordered(const QStringList& kinds) {
  QStringList result;
  for (const QString& kind : kKindOrder) {
    if (kinds.contains(kind)) {
      result.append(kind);
    }
  }
  return result.isEmpty() ? QStringList{kNone} : result;
}

QList<ConnectivityPlugin::InterfaceState> platformInterfaces() {
  QList<ConnectivityPlugin::InterfaceState> states;
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    states.append({interface.type(), interface.flags(), !interface.addressEntries().isEmpty()});
  }
  return states;
}

engine::ChannelError shutDown() {
  return engine::ChannelError(QStringLiteral("shut-down"), QStringLiteral("The engine has shut down."));
}
}  // namespace

ConnectivityPlugin::ConnectivityPlugin(engine::PluginRegistrar* registrar, QObject* parent)
    : QObject(parent), m_registrar(registrar), m_messenger(registrar->messenger()), m_pollTimer(new QTimer(this)) {
  m_pollTimer->setInterval(kPollIntervalMs);
  // The timer is only prepared here; updateWatching starts and stops it.
  connect(m_pollTimer, &QTimer::timeout, this, &ConnectivityPlugin::recheck);
}

ConnectivityPlugin::~ConnectivityPlugin() = default;

QStringList ConnectivityPlugin::kindsFromInterfaces(const QList<InterfaceState>& interfaces) {
  QStringList kinds;
  for (const InterfaceState& state : interfaces) {
    // All conditions must hold: an Ethernet port that is up and running but has no address is left
    // out. If no interface passes, ordered turns the empty list into {"none"}.
    const bool usable = state.flags.testFlag(QNetworkInterface::IsUp) &&
                        state.flags.testFlag(QNetworkInterface::IsRunning) &&
                        !state.flags.testFlag(QNetworkInterface::IsLoopBack) &&
                        state.type != QNetworkInterface::Loopback && state.hasAddress;
    if (usable) {
      kinds.append(kindOfInterface(state.type));
    }
  }
  return ordered(kinds);
}

// Reachability is judged before the medium, so a medium is named only when some network is up. An
// empty result means "not known" and differs from {"none"}, which is a definite answer.
QStringList ConnectivityPlugin::kindsFromBackend(QNetworkInformation::Reachability reachability,
                                                 QNetworkInformation::TransportMedium medium,
                                                 const QStringList& interfaceKinds) {
  switch (reachability) {
    case QNetworkInformation::Reachability::Unknown:
      return {};
    case QNetworkInformation::Reachability::Disconnected:
      return {kNone};
    default:
      break;
  }
  switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
      return {QStringLiteral("ethernet")};
    case QNetworkInformation::TransportMedium::WiFi:
      return {QStringLiteral("wifi")};
    case QNetworkInformation::TransportMedium::Cellular:
      return {QStringLiteral("mobile")};
    case QNetworkInformation::TransportMedium::Bluetooth:
      return {QStringLiteral("bluetooth")};
    default:
      break;
  }
  // Some network is up but the backend does not say which: name it from the interfaces.
  if (interfaceKinds.isEmpty() || interfaceKinds == QStringList{kNone}) {
    // The backend reports a connection, so answering {"none"} from the interfaces would contradict
    // it.
    return {QStringLiteral("other")};
  }
  return interfaceKinds;
}

QStringList ConnectivityPlugin::currentKinds() {
  if (m_source) {
    return ordered(m_source());
  }
  if (!m_backendTried) {
    // Set before the attempt, so that a failed load is not repeated on each poll.
    m_backendTried = true;
    if (QNetworkInformation::loadDefaultBackend() ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
      m_backend = QNetworkInformation::instance();
    }
    if (m_backend) {
      qCInfo(lcConnectivity).noquote() << "network information backend:" << m_backend->backendName();
      // These connections stay in place after a cancel, so recheck can also run while the timer is
      // stopped.
      connect(m_backend, &QNetworkInformation::reachabilityChanged, this, &ConnectivityPlugin::recheck);
      connect(m_backend, &QNetworkInformation::transportMediumChanged, this, &ConnectivityPlugin::recheck);
    } else {
      qCInfo(lcConnectivity) << "no network information backend; reading the network interfaces";
    }
  }
  const QStringList interfaceKinds = kindsFromInterfaces(platformInterfaces());
  if (m_backend && m_backend->supports(QNetworkInformation::Feature::Reachability)) {
    const auto medium = m_backend->supports(QNetworkInformation::Feature::TransportMedium)
                            ? m_backend->transportMedium()
                            : QNetworkInformation::TransportMedium::Unknown;
    const QStringList kinds = kindsFromBackend(m_backend->reachability(), medium, interfaceKinds);
    // Empty means that the backend does not know the reachability; the interfaces then decide.
    if (!kinds.isEmpty()) {
      return kinds;
    }
  }
  return interfaceKinds;
}

QCoro::Task<QVariant> ConnectivityPlugin::handle(QString method, QVariant arguments) {
  if (method == QLatin1String("check")) {
    co_return currentKinds();
  }
  if (method == QLatin1String("listen")) {
    // Recorded before watching starts, so that later rechecks compare against the list this caller
    // receives.
    m_lastKinds = currentKinds();
    m_listening = true;
    updateWatching();
    co_return m_lastKinds;
  }
  if (method == QLatin1String("waitForChange")) {
    const QVariantMap map = args::map(arguments);
    // stringList returns an empty list both for an absent key and for an empty one, so absence is
    // tested separately. Absent means the current kinds, while an empty list sent by the caller is
    // later read as {"none"}.
    const bool hasKnown = !args::isAbsent(map.value(QStringLiteral("known")));
    QStringList known = args::stringList(map, QStringLiteral("known"));
    if (!hasKnown) {
      known = currentKinds();
    }
    co_return co_await waitForChange(known);
  }
  if (method == QLatin1String("cancel")) {
    m_listening = false;
    if (m_waiting) {
      // The flag must be set before wake is emitted, because the resumed loop tests it to tell a
      // cancel from a change.
      m_cancelled = true;
      Q_EMIT wake();
    }
    updateWatching();
    co_return QVariant();
  }
  throw engine::methodNotImplemented(QString::fromLatin1(kChannel), method);
}

QCoro::Task<QVariant> ConnectivityPlugin::waitForChange(QStringList known) {
  if (m_waiting) {
    throw engine::ChannelError(QStringLiteral("already-waiting"),
                               QStringLiteral("A call already waits for a connectivity change."));
  }
  // The plugin may be destroyed while the coroutine is suspended, so self has to be checked after
  // the wait before any member is used.
  QPointer<ConnectivityPlugin> self(this);
  // The caller's list may come in another order or with repeats; without this step it could look
  // like a change.
  known = ordered(known);
  QStringList kinds = currentKinds();
  m_lastKinds = kinds;
  if (kinds != known) {
    co_return kinds;
  }
  m_waiting = true;
  m_cancelled = false;
  updateWatching();
  // The wake signal carries no data, so the state is tested again after it. With known as
  // {"wifi"}, the wait ends once m_lastKinds is {"ethernet"}, or on a cancel.
  while (!m_cancelled && m_lastKinds == known) {
    co_await qCoro(this, &ConnectivityPlugin::wake);
    if (!self) {
      throw shutDown();
    }
  }
  // m_waiting is cleared before updateWatching, which can then stop the timer if nobody listens.
  // The cancel flag is copied first because it is reset for the next call, and a cancel wins over
  // a change that arrived with it.
  m_waiting = false;
  const bool cancelled = m_cancelled;
  m_cancelled = false;
  updateWatching();
  if (cancelled) {
    co_return QVariant();
  }
  co_return m_lastKinds;
}

void ConnectivityPlugin::recheck() {
  const QStringList kinds = currentKinds();
  if (kinds == m_lastKinds) {
    return;
  }
  // Stored before wake is emitted, since waitForChange reads its answer from m_lastKinds.
  m_lastKinds = kinds;
  qCDebug(lcConnectivity) << "connectivity changed:" << kinds;
  if (m_listening) {
    // The returned task is not awaited, so sendChange has to catch the errors of the call itself.
    sendChange(kinds);
  }
  Q_EMIT wake();
}

QCoro::Task<> ConnectivityPlugin::sendChange(QStringList kinds) {
  const QString channel = QString::fromLatin1(kEventsChannel);
  // An application need not serve the events channel; this check keeps that case from ending as a
  // "missing-channel" warning.
  if (!m_messenger || !m_messenger->hasHandler(channel)) {
    co_return;
  }
  try {
    co_await m_messenger->invoke(channel, QStringLiteral("changed"), kinds);
  } catch (const std::exception& error) {
    qCWarning(lcConnectivity) << "the application did not take a connectivity change:" << error.what();
  }
}

// Listening and waiting share one timer, so it stops only when neither needs it. An active timer
// is not started again, because that would restart its 2000 ms interval and delay the next poll.
void ConnectivityPlugin::updateWatching() {
  const bool watch = m_listening || m_waiting;
  if (watch && !m_pollTimer->isActive()) {
    m_pollTimer->start();
  } else if (!watch) {
    m_pollTimer->stop();
  }
}

}  // namespace velto::plugins

void ConnectivityPluginRegisterWithRegistrar(velto::engine::PluginRegistrar* registrar) {
  // The messenger owns the plugin as its parent, and the handler below captures only a raw pointer
  // to it.
  auto* plugin = new velto::plugins::ConnectivityPlugin(registrar, registrar->messenger());
  registrar->messenger()->setMethodCallHandler(
      QString::fromLatin1(velto::plugins::ConnectivityPlugin::kChannel),
      [plugin](QString method, QVariant arguments) { return plugin->handle(std::move(method), std::move(arguments)); });
}
