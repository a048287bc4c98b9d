#pragma once

#include "models/auth_model/auth_model.h"

#include <QString>

#include <variant>

namespace velto {

struct LoginInitial {
  bool operator==(const LoginInitial&) const = default;
};

struct LoginLoading {
  bool operator==(const LoginLoading&) const = default;
};

struct LoginSuccess {
  AuthModel authData;
  bool operator==(const LoginSuccess&) const = default;
};

struct LoginFailure {
  QString error;
  bool operator==(const LoginFailure&) const = default;
};

using LoginState = std::variant<LoginInitial, LoginLoading, LoginSuccess, LoginFailure>;

}  // namespace velto
