#pragma once

#include "blocs/auth_bloc/auth_state.h"
#include "blocs/pos_session_bloc/pos_session_state.h"
#include "core/router/access_redirect.h"

namespace velto {

class AuthBloc;
class PosModeService;
class PosSessionBloc;

// The access rules' reading of the sign-in and POS-session state holders.
SignInStatus signInStatusOf(const AuthState& state);
StaffSessionStatus staffSessionStatusOf(const PosSessionState& state);

// The access redirect over the live state holders, reading their current values at each call.
// When one of them is gone the redirect lets every location stay.
RedirectFunction bindAccessRedirect(AuthBloc& authBloc, PosModeService& posModeService, PosSessionBloc& posSessionBloc);

}  // namespace velto
