#pragma once

#include "models/user_model/user_model.h"

#include <qcoro/qcorotask.h>
#include <QString>

namespace velto {

class GraphQLService;
class StorageService;

// The signed-in user's own account on the main endpoint: the current user with the cached-user
// fallback, the name, the password and the profile image. Stateless.
class UserRepo {
 public:
  static inline const QString kUserNotFound = QStringLiteral("User data not found");

  static const QString kMeDocument;
  static const QString kEditUserDocument;
  static const QString kResetPasswordDocument;
  static const QString kInsertUserImageDocument;
  static const QString kRemoveUserImageDocument;

  UserRepo(GraphQLService& graphql, StorageService& storage) : m_graphql(graphql), m_storage(storage) {}
  virtual ~UserRepo() = default;

  // The server's user (remembered as the cached user); the cached user when the server cannot be
  // asked; "User data not found" when there is neither.
  virtual QCoro::Task<UserModel> getMe();
  virtual QCoro::Task<UserModel> updateProfile(QString firstName, QString lastName, qint64 userId);
  virtual QCoro::Task<> updatePassword(QString oldPassword, QString newPassword, QString confirmPassword);
  virtual QCoro::Task<UserModel> uploadProfileImage(QString filePath);
  virtual QCoro::Task<UserModel> removeUserImage();

 private:
  QCoro::Task<UserModel> cachedUserOrFail();

  GraphQLService& m_graphql;
  StorageService& m_storage;
};

}  // namespace velto
