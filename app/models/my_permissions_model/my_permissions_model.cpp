#include "models/my_permissions_model/my_permissions_model.h"

#include "models/user_model/json_read.h"

#include <QJsonArray>

namespace velto {

MyPermissionsModel MyPermissionsModel::fromJson(const QJsonObject& json) {
  MyPermissionsModel model;
  model.permissions = json::stringList(json, QStringLiteral("permissions"));
  model.billingPermissions = json::stringList(json, QStringLiteral("billingPermissions"));
  model.role = json::requireString(json, QStringLiteral("role"));
  model.platformMessage = json::optionalString(json, QStringLiteral("platformMessage"));
  return model;
}

QJsonObject MyPermissionsModel::toJson() const {
  return QJsonObject{
      {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)},
      {QStringLiteral("billingPermissions"), QJsonArray::fromStringList(billingPermissions)},
      {QStringLiteral("role"), role},
      {QStringLiteral("platformMessage"), json::orNull(platformMessage)},
  };
}

}  // namespace velto
