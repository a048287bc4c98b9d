#pragma once

#include "blocs/socket_bloc/socket_event.h"
#include "blocs/socket_bloc/socket_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/app_lifecycle.h"
#include "core/utils/await_guard.h"

#include <QMetaObject>
#include <QPointer>

#include <exception>
#include <functional>

namespace velto {

class SocketService;

// Turns a failure into the sentence kept in the error state, with the caller's fallback (the
// application's error formatter).
using ErrorFormatter = std::function<QString(std::exception_ptr error, const QString& fallback)>;

// Starts the websocket on sign-in, stops it on sign-out and restarts it when the application
// returns to the foreground. Its state only records the outcome of the last event.
class SocketBloc : public Bloc<SocketEvent, SocketState> {
  Q_OBJECT
 public:
  SocketBloc(SocketService* service, ErrorFormatter formatError, AppLifecycle* lifecycle = nullptr,
             QObject* parent = nullptr);
  ~SocketBloc() override;

  // paused: the application went to the background; resumed: it came back. Other states are ignored.
  void didChangeAppLifecycleState(AppLifecycleState state);
  // Stops observing the application's lifecycle.
  void close();

 private:
  QCoro::Task<> onConnect(SocketConnect event);
  QCoro::Task<> onDisconnect(SocketDisconnect event);
  QCoro::Task<> onAppLifecycleChanged(SocketAppLifecycleChanged event);
  QString describe(std::exception_ptr error, const QString& fallback) const;

  QPointer<SocketService> m_service;
  ErrorFormatter m_formatError;
  QMetaObject::Connection m_lifecycleConnection;
  // Ends the guards of handlers still awaiting when the holder goes.
  AwaitScope m_awaits;
};

}  // namespace velto
