#pragma once

#include "models/user_model/user_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct PosSessionInitial {
  bool operator==(const PosSessionInitial&) const = default;
};

struct PosSessionChecking {
  bool operator==(const PosSessionChecking&) const = default;
};

struct PosSessionNoSession {
  bool operator==(const PosSessionNoSession&) const = default;
};

struct StaffLoginRequired {
  bool hasPendingCart = false;
  std::optional<QString> adminEmail;  // already masked
  bool operator==(const StaffLoginRequired&) const = default;
};

struct PosSessionAuthenticating {
  bool operator==(const PosSessionAuthenticating&) const = default;
};

struct PosSessionActive {
  UserModel staffUser;
  bool operator==(const PosSessionActive&) const = default;
};

struct PosSessionStaffLoginFailed {
  QString error;
  bool operator==(const PosSessionStaffLoginFailed&) const = default;
};

struct PosSessionExiting {
  bool operator==(const PosSessionExiting&) const = default;
};

struct PosSessionExitFailed {
  QString error;
  bool operator==(const PosSessionExitFailed&) const = default;
};

struct PosSessionError {
  QString message;
  bool operator==(const PosSessionError&) const = default;
};

using PosSessionState =
    std::variant<PosSessionInitial, PosSessionChecking, PosSessionNoSession, StaffLoginRequired,
                 PosSessionAuthenticating, PosSessionActive, PosSessionStaffLoginFailed, PosSessionExiting,
                 PosSessionExitFailed, PosSessionError>;

// The session is still being determined (nothing is known yet about a staff member).
inline bool isPosSessionUndetermined(const PosSessionState& state) {
  return std::holds_alternative<PosSessionInitial>(state) || std::holds_alternative<PosSessionChecking>(state);
}

}  // namespace velto
