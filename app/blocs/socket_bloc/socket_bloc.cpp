/*
 * Drives the websocket service from sign-in, sign-out and lifecycle events. Lifecycle changes are
 * not handled directly but added as events, so they reach the same kind of handler as the others.
 * Connecting and resuming await the service and check a guard before emitting; disconnecting
 * awaits nothing and needs none.
 */
#include "blocs/socket_bloc/socket_bloc.h"

#include "core/services/socket_service.h"

namespace velto {

SocketBloc::SocketBloc(SocketService* service, ErrorFormatter formatError, AppLifecycle* lifecycle, QObject* parent)
    : Bloc(SocketInitial{}, parent), m_service(service), m_formatError(std::move(formatError)) {
  on(&SocketBloc::onConnect);
  on(&SocketBloc::onDisconnect);
  on(&SocketBloc::onAppLifecycleChanged);
  if (lifecycle) {
    m_lifecycleConnection =
        connect(lifecycle, &AppLifecycle::stateChanged, this, &SocketBloc::didChangeAppLifecycleState);
  }
}

SocketBloc::~SocketBloc() { close(); }

// Without a lifecycle the connection is a default one, and disconnecting it does nothing, as does
// a second call.
void SocketBloc::close() { disconnect(m_lifecycleConnection); }

void SocketBloc::didChangeAppLifecycleState(AppLifecycleState state) {
  if (state == AppLifecycleState::paused) {
    add(SocketAppLifecycleChanged{true});
  } else if (state == AppLifecycleState::resumed) {
    add(SocketAppLifecycleChanged{false});
  }
}

QString SocketBloc::describe(std::exception_ptr error, const QString& fallback) const {
  // An empty formatter is allowed and yields the fallback sentence alone.
  return m_formatError ? m_formatError(std::move(error), fallback) : fallback;
}

QCoro::Task<> SocketBloc::onConnect(SocketConnect) {
  const AwaitGuard guard = m_awaits.guard();
  emit(SocketConnecting{});
  auto connect = [this] {
    // The QPointer reads null once the service has been destroyed, so this is tested when the
    // request runs.
    if (!m_service) {
      throw std::runtime_error("SocketService has been disposed");
    }
    return m_service->init();
  };
  auto connected = [this] { emit(SocketConnected{}); };
  auto failed = [this](const std::exception_ptr& failure) {
    emit(SocketError{describe(failure, QStringLiteral("Failed to connect"))});
  };
  co_await guardedRequest(guard, std::move(connect), std::move(connected), std::move(failed));
}

QCoro::Task<> SocketBloc::onDisconnect(SocketDisconnect) {
  if (m_service) {
    m_service->dispose();
  }
  emit(SocketDisconnected{});
  co_return;
}

QCoro::Task<> SocketBloc::onAppLifecycleChanged(SocketAppLifecycleChanged event) {
  if (event.isBackground) {
    co_return;
  }
  const AwaitGuard guard = m_awaits.guard();
  emit(SocketConnecting{});
  std::exception_ptr failure;
  try {
    if (m_service) {
      co_await m_service->reconnect();
    }
  } catch (const std::exception&) {
    // The failure is stored rather than emitted here, so the single guard check below covers both
    // outcomes before any member is used.
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (failure) {
    emit(SocketError{describe(failure, QStringLiteral("Failed to reconnect"))});
  } else {
    emit(SocketConnected{});
  }
}

}  // namespace velto
