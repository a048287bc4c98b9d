#include "models/auth_model/auth_model.h"

#include "models/user_model/json_read.h"

namespace velto {

AuthModel AuthModel::fromJson(const QJsonObject& json) {
  AuthModel auth;
  auth.accessToken = json::optionalString(json, QStringLiteral("accessToken"));
  auth.refreshToken = json::optionalString(json, QStringLiteral("refreshToken"));
  auth.expiresIn = json::optionalInt(json, QStringLiteral("expiresIn"));
  auth.tokenType = json::optionalString(json, QStringLiteral("tokenType"));
  const QJsonValue user = json.value(QStringLiteral("user"));
  if (!user.isUndefined() && !user.isNull()) {
    if (!user.isObject()) {
      throw json::ReadError(QStringLiteral("Expected an object for \"user\""));
    }
    auth.user = UserModel::fromJson(user.toObject());
  }
  auth.id = json::optionalInt(json, QStringLiteral("id"));
  auth.userId = json::optionalInt(json, QStringLiteral("userId"));
  auth.expiresAt = json::optionalString(json, QStringLiteral("expiresAt"));
  auth.resendAvailableAt = json::optionalString(json, QStringLiteral("resendAvailableAt"));
  return auth;
}

QJsonObject AuthModel::toJson() const {
  return QJsonObject{
      {QStringLiteral("accessToken"), json::orNull(accessToken)},
      {QStringLiteral("refreshToken"), json::orNull(refreshToken)},
      {QStringLiteral("expiresIn"), json::orNull(expiresIn)},
      {QStringLiteral("tokenType"), json::orNull(tokenType)},
      {QStringLiteral("user"), user ? QJsonValue(user->toJson()) : QJsonValue()},
      {QStringLiteral("id"), json::orNull(id)},
      {QStringLiteral("userId"), json::orNull(userId)},
      {QStringLiteral("expiresAt"), json::orNull(expiresAt)},
      {QStringLiteral("resendAvailableAt"), json::orNull(resendAvailableAt)},
  };
}

AuthModel AuthModel::copyWithUser(std::optional<UserModel> newUser) const {
  AuthModel copy = *this;
  copy.user = std::move(newUser);
  return copy;
}

namespace {
QString maskToken(const std::optional<QString>& token) {
  if (!token) {
    return QStringLiteral("null");
  }
  if (*token == kPersistedSessionMarker || *token == kPosActiveMarker || *token == kAdminRestoredMarker) {
    return *token;
  }
  return QStringLiteral("***");
}
}  // namespace

QString AuthModel::toString() const {
  return QStringLiteral(
             "AuthModel(accessToken: %1, refreshToken: %2, expiresIn: %3, tokenType: %4, user: %5, id: %6, userId: "
             "%7, expiresAt: %8, resendAvailableAt: %9)")
      .arg(maskToken(accessToken), maskToken(refreshToken), json::show(expiresIn), json::show(tokenType),
           user ? user->toString() : QStringLiteral("null"), json::show(id), json::show(userId), json::show(expiresAt),
           json::show(resendAvailableAt));
}

}  // namespace velto
