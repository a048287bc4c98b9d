#pragma once

#include "blocs/login_bloc/login_event.h"
#include "blocs/login_bloc/login_state.h"
#include "core/bloc/bloc.h"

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
};

}  // namespace velto
