/*
 * Defines what can be asked of a POS session as one variant: two bare markers and two structs with
 * typed input, compared field by field.
 */
#pragma once

#include <QString>
#include "blocs/marker_states.h"

#include <variant>

namespace velto {

using CheckSession = Marker<"PosSessionEvent.checkSession">;

struct LoginStaff {
  QString email;
  QString password;
  bool operator==(const LoginStaff&) const = default;
};

using LogoutStaff = Marker<"PosSessionEvent.logoutStaff">;

struct ExitPosMode {
  QString adminPassword;
  bool operator==(const ExitPosMode&) const = default;
};

using PosSessionEvent = std::variant<CheckSession, LoginStaff, LogoutStaff, ExitPosMode>;

}  // namespace velto
