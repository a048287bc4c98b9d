/*
 * Tracks whether the API host can be reached. A check asks the platform which kinds of network
 * exist and, if there is one, opens a TCP connection to the host; change events from the platform
 * take the same second step. Both paths end in setOnline, which stores the answer and emits it.
 * Since the coroutines can outlive the service, they test a guard after waiting and before they
 * touch a member.
 */
#include "core/services/connectivity_service.h"

#include "core/logging/log_categories.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"

#include <qcoro/qcorosignal.h>
#include <QPointer>
#include <QTcpSocket>

namespace velto {

namespace {

// One TCP connect with a time-out on the current clock. `finished` carries whether the connection
// was made; the socket is closed at once either way.
class TcpProbe : public QObject {
  Q_OBJECT
 public:
  explicit TcpProbe(QObject* parent = nullptr) : QObject(parent), m_timer(Clock::current().createTimer(this)) {
    connect(&m_socket, &QTcpSocket::connected, this, [this] { finish(true); });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { finish(false); });
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] { finish(false); });
  }

  void start(const ProbeTarget& target, std::chrono::milliseconds timeout) {
    // Nothing to connect to: the probe settles at once as unreachable, without starting the timer
    // or the socket.
    if (target.host.isEmpty() || target.port == 0) {
      finish(false);
      return;
    }
    // The timer starts first, so that an error raised straight from connectToHost finds it running
    // and stops it.
    m_timer->start(timeout, true);
    m_socket.connectToHost(target.host, target.port);
  }

  std::optional<bool> result() const { return m_result; }

 Q_SIGNALS:
  void finished(bool reachable);

 private:
  void finish(bool reachable) {
    // The first outcome wins. A time-out, an error and a connection can follow one another, but
    // finished is announced once.
    if (m_result) {
      return;
    }
    // Set before the abort, so that a signal raised by it returns early above.
    m_result = reachable;
    m_timer->stop();
    m_socket.abort();
    // The waiting coroutine resumes from `finished` and then destroys this probe with its socket:
    // never inside one of the socket's own signals, so the result is announced on the next turn.
    QMetaObject::invokeMethod(
        this, [this, reachable] { Q_EMIT finished(reachable); }, Qt::QueuedConnection);
  }

  QTcpSocket m_socket;
  std::unique_ptr<ClockTimer> m_timer;
  std::optional<bool> m_result;
};

// The parameters are taken by value and live in the coroutine's frame, so the probe does not
// depend on the caller's objects while it waits.
QCoro::Task<bool> runProbe(ProbeTarget target, std::chrono::milliseconds timeout) {
  TcpProbe probe;
  probe.start(target, timeout);
  // start may have settled already. The result is then read directly, and the queued announcement
  // is discarded when the probe is destroyed.
  if (probe.result()) {
    co_return *probe.result();
  }
  co_return co_await qCoro(&probe, &TcpProbe::finished);
}

}  // namespace

// Accepts a single text or a list: "wifi" becomes {"wifi"}. A value that converts to no list gives
// an empty result, which hasNetwork counts as no network.
QStringList connectivityKindsFromVariant(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) {
    return {value.toString()};
  }
  QStringList kinds;
  for (const QVariant& entry : value.toList()) {
    kinds.append(entry.toString());
  }
  return kinds;
}

ConnectivityService::ConnectivityService(engine::Messenger* messenger, QUrl apiEndpoint, QObject* parent)
    : QObject(parent),
      m_messenger(messenger),
      m_channel(messenger, QString::fromLatin1(kChannel)),
      m_target(probeTargetFor(apiEndpoint)) {
  // The handler is in place before "listen" is sent below, so the first change event already finds
  // it.
  if (m_messenger) {
    m_messenger->setMethodCallHandler(QString::fromLatin1(kEventsChannel), [this](QString method, QVariant arguments) {
      return handleEvent(std::move(method), std::move(arguments));
    });
  }
  detach(listenToPlatform(), QStringLiteral("ConnectivityService.listen"));
  // The first check starts at once; nothing of the service is touched once it resumes.
  detach([](ConnectivityService* service) -> QCoro::Task<> { co_await service->checkNow(); }(this),
         QStringLiteral("ConnectivityService.checkNow"));
}

ConnectivityService::~ConnectivityService() {
  if (m_messenger) {
    // The handler captures this, so it has to be removed before the service is gone.
    m_messenger->setMethodCallHandler(QString::fromLatin1(kEventsChannel), nullptr);
  }
}

ProbeTarget ConnectivityService::probeTargetFor(const QUrl& endpoint) {
  const QString scheme = endpoint.scheme().toLower();
  const int fallback = (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) ? 443 : 80;
  const int port = endpoint.port(fallback);
  return {endpoint.host(), static_cast<quint16>(port > 0 && port <= 65535 ? port : fallback)};
}

// One kind other than "none" is enough: {"none", "wifi"} gives true, {"none"} and an empty list
// give false.
bool ConnectivityService::hasNetwork(const QStringList& kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [](const QString& kind) { return kind != QLatin1String("none"); });
}

// checkNow may throw; here a std::exception is logged and becomes false, so the caller gets an
// answer instead of an error.
QCoro::Task<bool> ConnectivityCheck::probe() {
  try {
    QCoro::Task<bool> check = checkNow();
    const bool online = co_await std::move(check);
    co_return online;
  } catch (const std::exception& error) {
    qCInfo(lcConnectivity) << "the connectivity check failed; counted as offline:" << error.what();
    co_return false;
  }
}

// Only a known online state is taken as it stands. A known offline state is checked again, since
// the connection may have come back.
QCoro::Task<bool> ConnectivityCheck::knownOnline() {
  if (isOnline()) {
    co_return true;
  }
  QCoro::Task<bool> check = probe();
  const bool online = co_await std::move(check);
  co_return online;
}

QCoro::Task<bool> ConnectivityService::checkNow() {
  const AwaitGuard guard = m_awaits.guard();
  // If the channel throws, the exception reaches the caller and the stored state stays as it was.
  const QVariant answer = co_await m_channel.invoke(QStringLiteral("check"));
  if (!guard) {
    co_return false;
  }
  if (!hasNetwork(connectivityKindsFromVariant(answer))) {
    setOnline(false);
    co_return false;
  }
  const bool online = co_await probeInternet();
  if (!guard) {
    // The answer still holds for the caller, but the service's state is no longer touched.
    co_return online;
  }
  setOnline(online);
  co_return online;
}

QCoro::Task<bool> ConnectivityService::probeInternet() {
  const AwaitGuard guard = m_awaits.guard();
  const QDateTime started = Clock::current().now();
  // A recent success is reused only while the state is online; after setOnline(false) the next
  // call connects again. Failures are not remembered, so each of them is followed by a real probe.
  if (m_isOnline && m_lastSuccessfulProbe && m_lastSuccessfulProbe->msecsTo(started) < kProbeReuse.count()) {
    co_return true;
  }
  const bool reachable = co_await runProbe(m_target, kProbeTimeout);
  if (!guard) {
    co_return reachable;
  }
  if (reachable) {
    // The reuse period runs from the end of the probe, not from its start.
    m_lastSuccessfulProbe = Clock::current().now();
  } else {
    qCDebug(lcConnectivity) << "API host not reachable:" << m_target.host << m_target.port;
  }
  co_return reachable;
}

QCoro::Task<> ConnectivityService::listenToPlatform() {
  // A plugin that cannot send change events still answers checks; the service then learns of
  // changes only through checkNow.
  try {
    co_await m_channel.invoke(QStringLiteral("listen"));
  } catch (const std::exception& error) {
    qCInfo(lcConnectivity) << "no connectivity change events:" << error.what();
  }
}

QCoro::Task<QVariant> ConnectivityService::handleEvent(QString method, QVariant arguments) {
  if (method != QLatin1String("changed")) {
    throw engine::methodNotImplemented(QString::fromLatin1(kEventsChannel), method);
  }
  const QStringList kinds = connectivityKindsFromVariant(arguments);
  // Consecutive equal lists are one change.
  if (m_lastEvent && *m_lastEvent == kinds) {
    co_return QVariant();
  }
  m_lastEvent = kinds;
  // Detached, so that the platform gets its reply without waiting for a probe that may last until
  // its time-out.
  detach(handleChange(kinds), QStringLiteral("ConnectivityService.onChanged"));
  co_return QVariant();
}

QCoro::Task<> ConnectivityService::handleChange(QStringList kinds) {
  const AwaitGuard guard = m_awaits.guard();
  if (!hasNetwork(kinds)) {
    setOnline(false);
    co_return;
  }
  const bool online = co_await probeInternet();
  if (guard) {
    setOnline(online);
  }
}

// The member is set before the signal, so a slot sees the new state. The signal is emitted even
// when the value has not changed, and receivers must cope with repeats.
void ConnectivityService::setOnline(bool online) {
  m_isOnline = online;
  Q_EMIT onConnectivityChanged(online);
}

}  // namespace velto

#include "connectivity_service.moc"
