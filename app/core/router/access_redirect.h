#pragma once

#include "core/router/redirect.h"

#include <QString>

#include <optional>

namespace velto {

// Where signing in stands, as the access rules read it: still starting, signing out or a failed
// sign-out are `undetermined`.
enum class SignInStatus { undetermined, signedIn, signedOut };

// Where the POS session stands: `undetermined` while nothing is known yet about a staff member,
// `staffActive` with a staff member signed in, `noStaff` in every other case.
enum class StaffSessionStatus { undetermined, staffActive, noStaff };

// Decides whether `location` (a path without query) may be shown: nothing means stay, a location
// means go there instead. Reads only the values given, so it answers at once.
std::optional<QString> accessRedirect(const QString& location, SignInStatus signIn, bool isPosMode,
                                      StaffSessionStatus staffSession);

}  // namespace velto
