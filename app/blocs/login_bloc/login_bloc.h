#pragma once

#include "blocs/login_bloc/login_event.h"
#include "blocs/login_bloc/login_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

namespace velto {

class AuthRepo;

// The log-in screen's own state holder: one attempt at a time, as the screen's busy button allows.
class LoginBloc : public Bloc<LoginEvent, LoginState> {
 public:
  static inline const QString kLoginFailed = QStringLiteral("Failed to login");

  explicit LoginBloc(AuthRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onLoginButtonPressed(LoginButtonPressed event);

  AuthRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
