#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velto {

// One user: the signed-in person, the profile, or a staff member signed in on a POS terminal.
struct UserModel {
  qint64 id = 0;
  QString firstName;
  QString lastName;
  QString email;
  std::optional<QString> phoneNumber;
  std::optional<QString> imageUrl;

  bool operator==(const UserModel&) const = default;

  // Fails with json::JsonTypeError when a required field is missing, null or of another kind.
  static UserModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
  QString toString() const;
};

}  // namespace velto
