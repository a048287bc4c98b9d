#pragma once

#include "blocs/auth_bloc/auth_state.h"
#include "blocs/pos_session_bloc/pos_session_state.h"
#include "core/router/redirect.h"

#include <QString>

#include <optional>

namespace velto {

class AuthBloc;
class PosModeService;
class PosSessionBloc;

// Decides whether `location` (a path without query) may be shown: nothing means stay, a location
// means go there instead. Reads only the values given, so it answers at once.
std::optional<QString> accessRedirect(const QString& location, const AuthState& authState, bool isPosMode,
                                      const PosSessionState& posSessionState);

// The access redirect over the live state holders, reading their current values at each call.
// When one of them is gone the redirect lets every location stay.
RedirectFunction bindAccessRedirect(AuthBloc& authBloc, PosModeService& posModeService, PosSessionBloc& posSessionBloc);

}  // namespace velto
