#pragma once

#include "models/auth_model/auth_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Created; AppStarted not handled yet.
struct AuthInitial {
  bool operator==(const AuthInitial&) const = default;
};

// The start-up check or a sign-out is running.
struct AuthenticationLoading {
  bool operator==(const AuthenticationLoading&) const = default;
};

struct AuthenticationAuthenticated {
  AuthModel authData;
  bool operator==(const AuthenticationAuthenticated&) const = default;
};

struct AuthenticationUnauthenticated {
  bool operator==(const AuthenticationUnauthenticated&) const = default;
};

// A sign-out failed; always followed at once by the state held before.
struct AuthenticationError {
  QString message;
  bool operator==(const AuthenticationError&) const = default;
};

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
