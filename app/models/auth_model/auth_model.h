#pragma once

#include "models/user_model/user_model.h"

#include <QString>

#include <optional>

namespace velto {

// The payload of a sign-in and the data the authenticated state carries. Every field is optional.
struct AuthModel {
  std::optional<QString> accessToken;
  std::optional<QString> refreshToken;
  std::optional<int> expiresIn;
  std::optional<QString> tokenType;
  std::optional<UserModel> user;
  std::optional<int> id;
  std::optional<int> userId;
  std::optional<QString> expiresAt;
  std::optional<QString> resendAvailableAt;

  bool operator==(const AuthModel&) const = default;
};

}  // namespace velto
