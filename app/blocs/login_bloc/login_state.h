#pragma once

#include "blocs/marker_states.h"
#include "models/auth_model/auth_model.h"

#include <QString>

#include <variant>

namespace velto {

using LoginInitial = Marker<"LoginState.initial">;
using LoginLoading = Marker<"LoginState.loading">;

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
