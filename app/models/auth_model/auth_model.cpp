/*
 * Reads and writes the authentication payload through one table of optional fields. The text form
 * is built by hand instead, so that both tokens pass through maskToken before they are printed.
 * The masking belongs to toString alone: toJson writes the stored tokens.
 */
#include "models/auth_model/auth_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

using json::optional;

using A = AuthModel;
// Every field may be missing or null.
const auto kAuthFields =
    std::make_tuple(optional("accessToken", &A::accessToken), optional("refreshToken", &A::refreshToken),
                    optional("expiresIn", &A::expiresIn), optional("tokenType", &A::tokenType),
                    optional("user", &A::user), optional("id", &A::id), optional("userId", &A::userId),
                    optional("expiresAt", &A::expiresAt), optional("resendAvailableAt", &A::resendAvailableAt));

}  // namespace

AuthModel AuthModel::fromJson(const QJsonObject& json) {
  return json::readRecord<AuthModel>("AuthModel", json, kAuthFields);
}

QJsonObject AuthModel::toJson() const { return json::writeRecord(*this, kAuthFields); }

// Changes a copy, so this record keeps its own user. Passing std::nullopt gives a record without a
// user.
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
  // The match is exact, case included: "POS_ACTIVE" is printed as it is, while "pos_active" gives
  // "***".
  if (*token == kPersistedSessionMarker || *token == kPosActiveMarker || *token == kAdminRestoredMarker) {
    return *token;
  }
  return QStringLiteral("***");
}
}  // namespace

QString AuthModel::toString() const {
  // The arguments must stay in the order of the numbered places. One call fills them all, so a
  // "%1" inside a value isn't replaced again.
  return QStringLiteral(
             "AuthModel(accessToken: %1, refreshToken: %2, expiresIn: %3, tokenType: %4, user: %5, id: %6, userId: "
             "%7, expiresAt: %8, resendAvailableAt: %9)")
      .arg(maskToken(accessToken), maskToken(refreshToken), json::show(expiresIn), json::show(tokenType),
           json::show(user), json::show(id), json::show(userId), json::show(expiresAt), json::show(resendAvailableAt));
}

}  // namespace velto
