/*
 * Picks the redirect for a location in two layers: accessRedirect applies the POS staff rules
 * first and hands what they let through to signInRule. Both are pure functions of their arguments,
 * and an empty result means stay.
 */
#include "core/router/access_redirect.h"

namespace velto {

namespace {

const QString kRoot = QStringLiteral("/");
const QString kOrders = QStringLiteral("/orders");
const QString kLogin = QStringLiteral("/login");
const QString kPosStaffLogin = QStringLiteral("/pos-staff-login");
const QString kSelectBranch = QStringLiteral("/select-branch");

bool isOneOf(const QString& location, std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    if (location == QLatin1String(path)) {
      return true;
    }
  }
  return false;
}

// The sign-in rule, reached by every location that the POS rules let through.
std::optional<QString> signInRule(const QString& location, SignInStatus signIn) {
  if (signIn == SignInStatus::signedIn) {
    if (isOneOf(location, {"/login", "/signup", "/", "/email-verification"})) {
      return kOrders;
    }
    return std::nullopt;
  }
  // Signed out, the listed paths stay open and the rest lead to log-in: "/reset-password" stays,
  // "/orders" gives "/login".
  if (signIn == SignInStatus::signedOut) {
    if (isOneOf(location, {"/login", "/signup", "/", "/email-verification", "/reset-password", "/reset-password-verify",
                           "/enter-new-password", "/pos-staff-login"})) {
      return std::nullopt;
    }
    return kLogin;
  }
  // Still starting, signing out, or a failed sign-out: wait for the next state.
  return std::nullopt;
}

}  // namespace

std::optional<QString> accessRedirect(const QString& location, SignInStatus signIn, bool isPosMode,
                                      StaffSessionStatus staffSession) {
  const bool undetermined = staffSession == StaffSessionStatus::undetermined;
  std::optional<QString> result;
  // Checked before the POS mode, so the root stays put in either mode while the staff session is
  // unknown.
  if (undetermined && location == kRoot) {
    return std::nullopt;
  }
  if (isPosMode) {
    if (undetermined) {
      result = location == kPosStaffLogin ? std::nullopt : std::optional<QString>(kPosStaffLogin);
    } else if (staffSession == StaffSessionStatus::staffActive) {
      result = location == kSelectBranch ? std::optional<QString>(kOrders) : signInRule(location, signIn);
    } else if (isOneOf(location, {"/pos-staff-login", "/device-gate", "/printers"})) {
      // Without staff, these three still pass the sign-in rule: "/printers" stays when signed in
      // but gives "/login" when signed out.
      result = signInRule(location, signIn);
    } else {
      result = kPosStaffLogin;
    }
  } else if (location == kPosStaffLogin) {
    // Outside POS mode this ignores the sign-in status; a signed-out user is sent on to "/login"
    // only when "/orders" is itself checked.
    result = kOrders;
  } else {
    result = signInRule(location, signIn);
  }
  // Keeps a location from redirecting to itself, whichever branch chose the target.
  if (result && *result == location) {
    return std::nullopt;
  }
  return result;
}

}  // namespace velto
