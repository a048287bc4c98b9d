/*
 * Lists the states a password reset passes through, one of them current at a time. OTPSent holds
 * data that later steps need, so the bloc copies it before emitting loading and puts it back when
 * a code check or a resend fails.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/auth_model/auth_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

using ResetPasswordInitial = Marker<"ResetPasswordState.initial">;
using ResetPasswordLoading = Marker<"ResetPasswordState.loading">;

// A code was sent and may be entered.
struct OTPSent {
  AuthModel authData;
  qint64 id = 0;
  bool operator==(const OTPSent&) const = default;

  // An argument left out keeps the present value: on a state with id 4, copyWith(auth, 7) gives id
  // 7 and copyWith(auth) keeps 4.
  OTPSent copyWith(std::optional<AuthModel> newAuthData = std::nullopt,
                   std::optional<qint64> newId = std::nullopt) const {
    return OTPSent{newAuthData.value_or(authData), newId.value_or(id)};
  }
};

using OTPSuccess = Marker<"ResetPasswordState.otpSuccess">;
using PasswordSuccess = Marker<"ResetPasswordState.passwordSuccess">;

// A new code was sent (a fresh OTPSent follows at once).
using ResetResendSuccess = Marker<"ResetPasswordState.resendSuccess">;
using ResetPasswordError = MessageState<"ResetPasswordState.error">;

using ResetPasswordState = std::variant<ResetPasswordInitial, ResetPasswordLoading, OTPSent, OTPSuccess,
                                        PasswordSuccess, ResetResendSuccess, ResetPasswordError>;

// "ResetPasswordState.initial()", "ResetPasswordState.otpSent(authData: ..., id: 4)".
QString toString(const ResetPasswordState& state);

}  // namespace velto
