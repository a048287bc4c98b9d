/*
 * Holds the condition of a POS session as one variant, so exactly one alternative applies at a
 * time. Alternatives without data are markers told apart by their text, while the structs carry
 * the extra data of their condition and compare field by field. The helper at the end groups the
 * two alternatives that come before any answer.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/user_model/user_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

using PosSessionInitial = Marker<"PosSessionState.initial">;
using PosSessionChecking = Marker<"PosSessionState.checking">;
using PosSessionNoSession = Marker<"PosSessionState.noSession">;

struct StaffLoginRequired {
  bool hasPendingCart = false;
  std::optional<QString> adminEmail;  // already masked
  bool operator==(const StaffLoginRequired&) const = default;
};

using PosSessionAuthenticating = Marker<"PosSessionState.authenticating">;

struct PosSessionActive {
  UserModel staffUser;
  bool operator==(const PosSessionActive&) const = default;
};

struct PosSessionStaffLoginFailed {
  QString error;
  bool operator==(const PosSessionStaffLoginFailed&) const = default;
};

using PosSessionExiting = Marker<"PosSessionState.exiting">;

struct PosSessionExitFailed {
  QString error;
  bool operator==(const PosSessionExitFailed&) const = default;
};

using PosSessionError = MessageState<"PosSessionState.error">;

using PosSessionState = std::variant<PosSessionInitial, PosSessionChecking, PosSessionNoSession, StaffLoginRequired,
                                     PosSessionAuthenticating, PosSessionActive, PosSessionStaffLoginFailed,
                                     PosSessionExiting, PosSessionExitFailed, PosSessionError>;

// The session is still being determined (nothing is known yet about a staff member).
inline bool isPosSessionUndetermined(const PosSessionState& state) {
  // NoSession gives false, as does the error state: both are outcomes, even though neither names a
  // staff member.
  return std::holds_alternative<PosSessionInitial>(state) || std::holds_alternative<PosSessionChecking>(state);
}

}  // namespace velto
