#pragma once

#include "blocs/pos_session_bloc/pos_session_event.h"
#include "blocs/pos_session_bloc/pos_session_state.h"
#include "core/bloc/bloc.h"

namespace velto {

// The POS session of this terminal: whether a staff member is signed in. The router's access
// redirect and the root listeners read its state. The event handlers (session check, staff log-in
// and log-out, exit) are registered by the account code together with the services they need.
class PosSessionBloc : public Bloc<PosSessionEvent, PosSessionState> {
 public:
  explicit PosSessionBloc(QObject* parent = nullptr);
};

}  // namespace velto
