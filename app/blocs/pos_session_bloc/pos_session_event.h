#pragma once

#include <QString>

#include <variant>

namespace velto {

struct CheckSession {
  bool operator==(const CheckSession&) const = default;
};

struct LoginStaff {
  QString email;
  QString password;
  bool operator==(const LoginStaff&) const = default;
};

struct LogoutStaff {
  bool operator==(const LogoutStaff&) const = default;
};

struct ExitPosMode {
  QString adminPassword;
  bool operator==(const ExitPosMode&) const = default;
};

using PosSessionEvent = std::variant<CheckSession, LoginStaff, LogoutStaff, ExitPosMode>;

}  // namespace velto
