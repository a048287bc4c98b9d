/*
 * Reduces the sign-in and POS-session variants to the coarse statuses the access rules take, then
 * binds those rules into a function from location to optional redirect. A state change moves
 * nothing by itself; it counts when the router next evaluates a location.
 */
#include "shell/router/access_binding.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/services/pos_mode_service.h"

#include <QPointer>

namespace velto {

SignInStatus signInStatusOf(const AuthState& state) {
  if (std::holds_alternative<AuthenticationAuthenticated>(state)) {
    return SignInStatus::signedIn;
  }
  if (std::holds_alternative<AuthenticationUnauthenticated>(state)) {
    return SignInStatus::signedOut;
  }
  return SignInStatus::undetermined;  // still starting, signing out, or a failed sign-out
}

StaffSessionStatus staffSessionStatusOf(const PosSessionState& state) {
  // Tested first: the fallthrough below would report an undetermined session as having no staff.
  if (isPosSessionUndetermined(state)) {
    return StaffSessionStatus::undetermined;
  }
  return std::holds_alternative<PosSessionActive>(state) ? StaffSessionStatus::staffActive
                                                         : StaffSessionStatus::noStaff;
}

RedirectFunction bindAccessRedirect(AuthBloc& authBloc, PosModeService& posModeService,
                                    PosSessionBloc& posSessionBloc) {
  // Held as QPointer because the returned function can outlive the arguments; each pointer turns
  // null when its object is destroyed.
  return [auth = QPointer<AuthBloc>(&authBloc), posMode = QPointer<PosModeService>(&posModeService),
          posSession = QPointer<PosSessionBloc>(&posSessionBloc)](const QString& location) -> std::optional<QString> {
    if (!auth || !posMode || !posSession) {
      return std::nullopt;
    }
    return accessRedirect(location, signInStatusOf(auth->state()), posMode->isPosMode(),
                          staffSessionStatusOf(posSession->state()));
  };
}

}  // namespace velto
