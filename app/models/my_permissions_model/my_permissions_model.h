#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto {

// The server's answer on the signed-in user's role and permissions in one branch.
struct MyPermissionsModel {
  QStringList permissions;
  QStringList billingPermissions;
  QString role;
  std::optional<QString> platformMessage;

  bool operator==(const MyPermissionsModel&) const = default;
  // Fails when "role" is missing or null, or a list holds something other than text.
  static MyPermissionsModel fromJson(const QJsonObject& json);
  QJsonObject toJson() const;
};

}  // namespace velto
