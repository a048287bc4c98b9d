#include "models/user_model/user_model.h"

#include "models/user_model/json_read.h"

namespace velto {

UserModel UserModel::fromJson(const QJsonObject& json) {
  UserModel user;
  user.id = json::requireInt(json, QStringLiteral("id"));
  user.firstName = json::requireString(json, QStringLiteral("firstName"));
  user.lastName = json::requireString(json, QStringLiteral("lastName"));
  user.email = json::requireString(json, QStringLiteral("email"));
  user.phoneNumber = json::optionalString(json, QStringLiteral("phoneNumber"));
  user.imageUrl = json::optionalString(json, QStringLiteral("imageUrl"));
  return user;
}

QJsonObject UserModel::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), static_cast<double>(id)},
      {QStringLiteral("firstName"), firstName},
      {QStringLiteral("lastName"), lastName},
      {QStringLiteral("email"), email},
      {QStringLiteral("phoneNumber"), json::orNull(phoneNumber)},
      {QStringLiteral("imageUrl"), json::orNull(imageUrl)},
  };
}

QString UserModel::toString() const {
  return QStringLiteral("UserModel(id: %1, firstName: %2, lastName: %3, email: %4, phoneNumber: %5, imageUrl: %6)")
      .arg(QString::number(id), firstName, lastName, email, json::show(phoneNumber), json::show(imageUrl));
}

}  // namespace velto
