#pragma once

#include "blocs/marker_states.h"
#include "models/auth_model/auth_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Created; AppStarted not handled yet.
using AuthInitial = Marker<"AuthState.initial">;

// The start-up check or a sign-out is running.
using AuthenticationLoading = Marker<"AuthState.loading">;

struct AuthenticationAuthenticated {
  AuthModel authData;
  bool operator==(const AuthenticationAuthenticated&) const = default;
};

using AuthenticationUnauthenticated = Marker<"AuthState.unauthenticated">;

// A sign-out failed; always followed at once by the state held before.
using AuthenticationError = MessageState<"AuthState.error">;

using AuthState = std::variant<AuthInitial, AuthenticationLoading, AuthenticationAuthenticated,
                               AuthenticationUnauthenticated, AuthenticationError>;

// The auth data while signed in; none in every other state.
inline std::optional<AuthModel> authenticatedData(const AuthState& state) {
  if (const auto* authenticated = std::get_if<AuthenticationAuthenticated>(&state)) {
    return authenticated->authData;
  }
  return std::nullopt;
}

// The cashier's name: the signed-in user's first and last name joined by a blank, trimmed.
inline std::optional<QString> signedInUserName(const AuthState& state) {
  const std::optional<AuthModel> data = authenticatedData(state);
  if (!data || !data->user) {
    return std::nullopt;
  }
  return (data->user->firstName + QLatin1Char(' ') + data->user->lastName).trimmed();
}

}  // namespace velto
