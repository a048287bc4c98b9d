#pragma once

#include "blocs/auth_bloc/auth_state.h"
#include "blocs/pos_session_bloc/pos_session_state.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velto {

class AuthBloc;
class PosModeService;
class PosSessionBloc;

// Decides whether `location` (a path without query) may be shown: nothing means stay, a location
// means go there instead. Reads only the values given, so it answers at once.
std::optional<QString> accessRedirect(const QString& location, const AuthState& authState, bool isPosMode,
                                      const PosSessionState& posSessionState);

using RedirectFunction = std::function<std::optional<QString>(const QString& location)>;

// The access redirect over the live state holders, reading their current values at each call.
// When one of them is gone the redirect lets every location stay.
RedirectFunction bindAccessRedirect(AuthBloc& authBloc, PosModeService& posModeService,
                                    PosSessionBloc& posSessionBloc);

// Runs a location through a redirect, and each result through it again, until it stays.
struct RedirectOutcome {
  QString location;            // where the chain settled (the last location reached on failure)
  QStringList chain;           // the requested location followed by every redirect's result
  std::optional<QString> error;  // set when the chain loops or exceeds the limit
};
inline constexpr int kRedirectLimit = 5;
RedirectOutcome resolveRedirects(const QString& location, const RedirectFunction& redirect,
                                 int limit = kRedirectLimit);

}  // namespace velto
