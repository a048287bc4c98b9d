/*
 * Talks to the account endpoint over GraphQL and keeps a JSON copy of the user in storage as a
 * fallback. Changes to the name or picture end in getMe, so what they return comes from a new read
 * and not from the mutation's reply. That read refreshes the stored copy if the session is still
 * the one that asked, and falls back to the copy when the request throws.
 */
#include "repositories/profile_repo/user_repo.h"

#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "core/utils/app_exception.h"
#include "repositories/auth_repo/session_check.h"
#include "repositories/graphql_answer.h"

#include <QJsonDocument>

namespace velto {

const QString UserRepo::kMeDocument = QStringLiteral(R"(query Me {
  me {
    id
    firstName
    lastName
    email
    phoneNumber
    imageUrl
  }
})");

const QString UserRepo::kEditUserDocument =
    QStringLiteral(R"(mutation EditUser($editUserId: Int!, $input: UserEditInput!) {
  editUser(id: $editUserId, input: $input) {
    id
    message
  }
})");

const QString UserRepo::kResetPasswordDocument = QStringLiteral(R"(mutation ResetPassword($input: ResetPassword!) {
  resetPassword(input: $input) {
    message
    id
  }
})");

const QString UserRepo::kInsertUserImageDocument = QStringLiteral(R"(mutation InsertUserImage($input: UserImageInput!) {
  insertUserImage(input: $input) {
    id
    message
  }
})");

const QString UserRepo::kRemoveUserImageDocument = QStringLiteral(R"(mutation RemoveUserImage {
  removeUserImage {
    message
    id
  }
})");

QCoro::Task<UserModel> UserRepo::getMe() {
  bool answered = false;
  try {
    // Read before the query is sent: after the wait the storage may already hold another session's
    // token, and the check below would have nothing to compare with.
    const std::optional<QString> askedUnder = co_await m_storage.getAccessToken();
    const std::optional<QJsonObject> data = co_await m_graphql.query(kMeDocument);
    const QJsonValue me = answerField(data, QStringLiteral("me"));
    answered = true;
    if (me.isObject()) {
      UserModel user = UserModel::fromJson(me.toObject());
      // An answer for an earlier session (signed out, or another person signed in, while it was on
      // its way) is not cached over, or after, the signed-in person's record.
      if (co_await answerBelongsToSession(&m_storage, askedUnder, user.id)) {
        co_await m_storage.saveCachedUser(
            QString::fromUtf8(QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact)));
      }
      co_return user;
    }
  } catch (const std::exception& error) {
    qCInfo(lcAuth) << "Fetching the profile failed; using the cached user:" << error.what();
    // The exception may come after the answer arrived, for instance from saving the copy. Without
    // this reset such a failure would be reported as a missing user instead of reaching the cache.
    answered = false;
  }
  if (answered) {
    // The server answered without a user: the cache is not consulted.
    throw AppException(kUserNotFound);
  }
  // Placed after the try block because C++ does not allow co_await inside a catch handler.
  co_return co_await cachedUserOrFail();
}

QCoro::Task<UserModel> UserRepo::cachedUserOrFail() {
  const std::optional<QString> cached = co_await m_storage.getCachedUser();
  if (!cached) {
    throw AppException(kUserNotFound);
  }
  // Malformed text parses to a null document, so the isObject test treats a damaged copy just like
  // an absent one.
  const QJsonDocument document = QJsonDocument::fromJson(cached->toUtf8());
  if (!document.isObject()) {
    throw AppException(kUserNotFound);
  }
  co_return UserModel::fromJson(document.object());
}

QCoro::Task<UserModel> UserRepo::updateProfile(QString firstName, QString lastName, qint64 userId) {
  // GraphQL limits Int to 32 bits, well inside the range a double holds exactly, so the cast loses
  // nothing for an id the mutation accepts.
  const QJsonObject variables{
      {QStringLiteral("editUserId"), static_cast<double>(userId)},
      {QStringLiteral("input"),
       QJsonObject{{QStringLiteral("firstName"), firstName}, {QStringLiteral("lastName"), lastName}}},
  };
  co_await m_graphql.mutate(kEditUserDocument, variables);
  co_return co_await getMe();
}

QCoro::Task<> UserRepo::updatePassword(QString oldPassword, QString newPassword, QString confirmPassword) {
  const QJsonObject variables{
      {QStringLiteral("input"), QJsonObject{{QStringLiteral("oldPassword"), oldPassword},
                                            {QStringLiteral("newPassword"), newPassword},
                                            {QStringLiteral("confirmPassword"), confirmPassword}}},
  };
  co_await m_graphql.mutate(kResetPasswordDocument, variables);
}

QCoro::Task<UserModel> UserRepo::uploadProfileImage(QString filePath) {
  // The file variable is null in the JSON, and filePlace names the spot the upload fills. Its path
  // has to follow the nesting here: variables, then input, then file.
  const QJsonObject variables{{QStringLiteral("input"), QJsonObject{{QStringLiteral("file"), QJsonValue()}}}};
  const QString mimeType = QStringLiteral("image/jpeg");
  const QString servicePath = QStringLiteral("user-service/");
  const QString filePlace = QStringLiteral("variables.input.file");
  co_await m_graphql.uploadMultipart(filePath, mimeType, kInsertUserImageDocument, servicePath, filePlace, variables);
  co_return co_await getMe();
}

QCoro::Task<UserModel> UserRepo::removeUserImage() {
  co_await m_graphql.mutate(kRemoveUserImageDocument);
  co_return co_await getMe();
}

}  // namespace velto
