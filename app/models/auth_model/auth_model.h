#pragma once

#include "core/json/record.h"
#include "models/user_model/user_model.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velto {

// The payload of a log-in (and of the verification and one-time-code operations), and the
// authentication data the signed-in state carries. Every field is optional.
struct AuthModel {
  std::optional<QString> accessToken;
  std::optional<QString> refreshToken;
  std::optional<qint64> expiresIn;
  std::optional<QString> tokenType;
  std::optional<UserModel> user;
  std::optional<qint64> id;
  std::optional<qint64> userId;
  std::optional<QString> expiresAt;
  std::optional<QString> resendAvailableAt;

  // The text never prints a token: a present token shows as "***", except the session markers
  // ("PERSISTED", "POS_ACTIVE", "ADMIN_RESTORED"), which are not secrets.
  VELTO_RECORD(AuthModel);

  // Copy with changes: the same record with another user.
  AuthModel copyWithUser(std::optional<UserModel> newUser) const;
};

// The access-token markers the signed-in state carries in place of a real token.
inline const QString kPersistedSessionMarker = QStringLiteral("PERSISTED");
inline const QString kPosActiveMarker = QStringLiteral("POS_ACTIVE");
inline const QString kAdminRestoredMarker = QStringLiteral("ADMIN_RESTORED");

}  // namespace velto
