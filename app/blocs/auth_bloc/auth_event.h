#pragma once

#include "blocs/marker_states.h"
#include "models/auth_model/auth_model.h"

#include <variant>

namespace velto {

// Added once, when the state holder is created: test the stored session.
using AppStarted = Marker<"AuthEvent.appStarted">;

// Somebody signed in; `authData` is the payload of the sign-in (or carries a session marker).
struct UserLoggedIn {
  AuthModel authData;
  bool operator==(const UserLoggedIn&) const = default;
};

// Sign out: suspend this terminal's billing devices, log out at the server, clear the session.
using UserLoggedOut = Marker<"AuthEvent.userLoggedOut">;

using AuthEvent = std::variant<AppStarted, UserLoggedIn, UserLoggedOut>;

}  // namespace velto
