/*
 * Answers for a path either with nothing, meaning stay, or with the path to go to instead. The POS
 * rules run first, and what they let through falls to the sign-in rule. The bound form holds the
 * three state holders weakly and hands their current values to the plain function at each call.
 */
#include "blocs/access_redirect/access_redirect.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/services/pos_mode_service.h"

#include <QPointer>

namespace velto {

namespace {

const QString kRoot = QStringLiteral("/");
const QString kOrders = QStringLiteral("/orders");
const QString kLogin = QStringLiteral("/login");
const QString kPosStaffLogin = QStringLiteral("/pos-staff-login");
const QString kSelectBranch = QStringLiteral("/select-branch");

// Compares whole paths, so "/login/" does not count as "/login".
bool isOneOf(const QString& location, std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    if (location == QLatin1String(path)) {
      return true;
    }
  }
  return false;
}

// The sign-in rule, reached by every location that the POS rules let through.
std::optional<QString> signInRule(const QString& location, const AuthState& authState) {
  if (std::holds_alternative<AuthenticationAuthenticated>(authState)) {
    if (isOneOf(location, {"/login", "/signup", "/", "/email-verification"})) {
      return kOrders;
    }
    return std::nullopt;
  }
  // Signed out, the pages listed here stay open and any other path leads to the login page:
  // "/orders" gives "/login", "/signup" gives nothing.
  if (std::holds_alternative<AuthenticationUnauthenticated>(authState)) {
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

std::optional<QString> accessRedirect(const QString& location, const AuthState& authState, bool isPosMode,
                                      const PosSessionState& posSessionState) {
  const bool undetermined = isPosSessionUndetermined(posSessionState);
  std::optional<QString> result;
  // Tested before the mode, so the root stays put until the POS session is known; in POS mode the
  // next rule would otherwise send it to the staff login.
  if (undetermined && location == kRoot) {
    return std::nullopt;
  }
  if (isPosMode) {
    if (undetermined) {
      result = location == kPosStaffLogin ? std::nullopt : std::optional<QString>(kPosStaffLogin);
    } else if (std::holds_alternative<PosSessionActive>(posSessionState)) {
      // An active session skips the branch choice before the sign-in rule is asked.
      result = location == kSelectBranch ? std::optional<QString>(kOrders) : signInRule(location, authState);
    } else if (isOneOf(location, {"/pos-staff-login", "/device-gate", "/printers"})) {
      // Without an active session these three paths still obey the sign-in rule: signed out,
      // "/printers" leads to "/login" while "/pos-staff-login" stays.
      result = signInRule(location, authState);
    } else {
      result = kPosStaffLogin;
    }
  } else if (location == kPosStaffLogin) {
    result = kOrders;
  } else {
    result = signInRule(location, authState);
  }
  // Keeps the rule that an answer never names the path asked about, which would be a redirect onto
  // itself.
  if (result && *result == location) {
    return std::nullopt;
  }
  return result;
}

RedirectFunction bindAccessRedirect(AuthBloc& authBloc, PosModeService& posModeService,
                                    PosSessionBloc& posSessionBloc) {
  // The returned function can outlive the state holders; a QPointer turns null when its object is
  // destroyed, where a captured reference would dangle.
  return [auth = QPointer<AuthBloc>(&authBloc), posMode = QPointer<PosModeService>(&posModeService),
          posSession = QPointer<PosSessionBloc>(&posSessionBloc)](const QString& location) -> std::optional<QString> {
    if (!auth || !posMode || !posSession) {
      return std::nullopt;
    }
    return accessRedirect(location, auth->state(), posMode->isPosMode(), posSession->state());
  };
}

}  // namespace velto
