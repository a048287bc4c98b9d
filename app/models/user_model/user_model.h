#pragma once

#include "core/json/record.h"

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

  VELTO_RECORD(UserModel);
};

}  // namespace velto
