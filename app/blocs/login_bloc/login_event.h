#pragma once

#include <QString>

#include <variant>

namespace velto {

struct LoginButtonPressed {
  QString email;
  QString password;
  bool operator==(const LoginButtonPressed&) const = default;
};

using LoginEvent = std::variant<LoginButtonPressed>;

}  // namespace velto
