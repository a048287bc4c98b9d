#pragma once

#include "blocs/auth_bloc/auth_event.h"
#include "blocs/auth_bloc/auth_state.h"
#include "core/bloc/bloc.h"

namespace velto {

// Whether somebody is signed in, and who. The router's access redirect and the root listeners
// read its state. The event handlers (start-up check, sign-in, sign-out) are registered by the
// account code together with the repositories they need.
class AuthBloc : public Bloc<AuthEvent, AuthState> {
 public:
  explicit AuthBloc(QObject* parent = nullptr);
};

}  // namespace velto
