#pragma once

#include "models/auth_model/auth_model.h"
#include "models/user_model/user_model.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <optional>

namespace velto {

class GraphQLService;
class StorageService;

// The account repository on the main endpoint: the session half (log-in, current user, log-out,
// stored access token). Stateless; the session lives in StorageService.
class AuthRepo {
 public:
  static inline const QString kLoginInvalidData = QStringLiteral("Login failed: Invalid data received");

  static const QString kLoginDocument;
  static const QString kGetMeDocument;
  static const QString kLogoutDocument;

  AuthRepo(GraphQLService& graphql, StorageService& storage) : m_graphql(graphql), m_storage(storage) {}
  virtual ~AuthRepo() = default;

  // Signs in; with an access token in the answer, stores the session and attaches the user the
  // server names for it (a cached user only when its id is the answer's user id).
  virtual QCoro::Task<AuthModel> login(QString email, QString password);
  // The server's user (remembered as the cached user), the cached user when the server cannot be
  // asked, or none. Fails only when the cached user text is unreadable.
  virtual QCoro::Task<std::optional<UserModel>> getMe();
  // The server log-out (its failures ignored), then the stored session is cleared.
  virtual QCoro::Task<> logout(std::optional<QString> fcmToken = std::nullopt);
  virtual QCoro::Task<std::optional<QString>> getAccessToken();

 protected:
  // getMe(), telling whether the user came from the server (not from the cache).
  QCoro::Task<std::optional<UserModel>> fetchMe(bool* fromServer);

  GraphQLService& m_graphql;
  StorageService& m_storage;
};

}  // namespace velto
