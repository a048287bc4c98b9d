#pragma once

#include <QString>

#include <optional>

namespace velto {

// One user: the signed-in person, a profile, or the staff member of a POS session.
struct UserModel {
  int id = 0;
  QString firstName;
  QString lastName;
  QString email;
  std::optional<QString> phoneNumber;
  std::optional<QString> imageUrl;

  bool operator==(const UserModel&) const = default;
};

}  // namespace velto
