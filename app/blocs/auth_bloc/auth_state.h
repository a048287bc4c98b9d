#pragma once

#include "models/auth_model/auth_model.h"

#include <QString>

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

// A sign-out failed.
struct AuthenticationError {
  QString message;
  bool operator==(const AuthenticationError&) const = default;
};

using AuthState = std::variant<AuthInitial, AuthenticationLoading, AuthenticationAuthenticated,
                               AuthenticationUnauthenticated, AuthenticationError>;

}  // namespace velto
