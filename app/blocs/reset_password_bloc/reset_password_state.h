#pragma once

#include "models/auth_model/auth_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct ResetPasswordInitial {
  bool operator==(const ResetPasswordInitial&) const = default;
};

struct ResetPasswordLoading {
  bool operator==(const ResetPasswordLoading&) const = default;
};

// A code was sent and may be entered.
struct OTPSent {
  AuthModel authData;
  qint64 id = 0;
  bool operator==(const OTPSent&) const = default;

  OTPSent copyWith(std::optional<AuthModel> newAuthData = std::nullopt,
                   std::optional<qint64> newId = std::nullopt) const {
    return OTPSent{newAuthData.value_or(authData), newId.value_or(id)};
  }
};

struct OTPSuccess {
  bool operator==(const OTPSuccess&) const = default;
};

struct PasswordSuccess {
  bool operator==(const PasswordSuccess&) const = default;
};

// A new code was sent (a fresh OTPSent follows at once).
struct ResetResendSuccess {
  bool operator==(const ResetResendSuccess&) const = default;
};

struct ResetPasswordError {
  QString message;
  bool operator==(const ResetPasswordError&) const = default;
};

using ResetPasswordState = std::variant<ResetPasswordInitial, ResetPasswordLoading, OTPSent, OTPSuccess,
                                        PasswordSuccess, ResetResendSuccess, ResetPasswordError>;

// "ResetPasswordState.initial()", "ResetPasswordState.otpSent(authData: ..., id: 4)".
QString toString(const ResetPasswordState& state);

}  // namespace velto
