#pragma once

#include "models/auth_model/auth_model.h"

#include <variant>

namespace velto {

struct AppStarted {
  bool operator==(const AppStarted&) const = default;
};

struct UserLoggedIn {
  AuthModel authData;
  bool operator==(const UserLoggedIn&) const = default;
};

struct UserLoggedOut {
  bool operator==(const UserLoggedOut&) const = default;
};

using AuthEvent = std::variant<AppStarted, UserLoggedIn, UserLoggedOut>;

}  // namespace velto
