#include "repositories/auth_repo/auth_repo.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "repositories/auth_repo/session_check.h"
#include "repositories/graphql_answer.h"

#include <QJsonDocument>

namespace velto {

namespace {
const QString kUserDataFragment = QStringLiteral(R"(
fragment UserData on User {
  id
  firstName
  lastName
  email
  phoneNumber
  imageUrl
})");

const QString kAuthPayloadFragment = QStringLiteral(R"(
fragment AuthPayloadData on AuthPayload {
  accessToken
  refreshToken
  userId
})");
}  // namespace

const QString AuthRepo::kLoginDocument = QStringLiteral(R"(mutation Login($input: LoginInput!) {
  login(input: $input) {
    ...AuthPayloadData
  }
})") + kAuthPayloadFragment;

const QString AuthRepo::kGetMeDocument = QStringLiteral(R"(query GetMe {
  me {
    ...UserData
  }
})") + kUserDataFragment;

const QString AuthRepo::kLogoutDocument = QStringLiteral(R"(mutation Logout($fcmToken: String) {
  logout(fcmToken: $fcmToken) {
    message
    id
  }
})");

QCoro::Task<AuthModel> AuthRepo::login(QString email, QString password) {
  const QJsonObject variables{
      {QStringLiteral("input"), QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kLoginDocument, variables);
  AuthModel auth = AuthModel::fromJson(answerObject(data, QStringLiteral("login"), kLoginInvalidData));
  if (!auth.accessToken) {
    co_return auth;
  }
  co_await m_graphql.setToken(auth.accessToken, auth.refreshToken);
  std::exception_ptr failure;
  try {
    bool fromServer = false;
    const std::optional<UserModel> user = co_await fetchMe(&fromServer);
    // Only the user the server names for these tokens is attached: a cached user read because the
    // server could not be asked is someone else's record (the owner's, at a staff log-in) unless
    // it is the answer's own user.
    if (user && (fromServer || (auth.userId && *auth.userId == user->id))) {
      auth = auth.copyWithUser(user);
    }
    co_return auth;
  } catch (...) {
    failure = std::current_exception();
  }
  // A sign-in that fails after its tokens were stored must not leave a half-open session behind
  // (the next start would find the tokens and sign in without the user having done so).
  co_await m_graphql.setToken(std::nullopt);
  std::rethrow_exception(failure);
}

QCoro::Task<std::optional<UserModel>> AuthRepo::getMe() { co_return co_await fetchMe(nullptr); }

QCoro::Task<std::optional<UserModel>> AuthRepo::fetchMe(bool* fromServer) {
  QString failure;
  try {
    const std::optional<QString> askedUnder = co_await m_storage.getAccessToken();
    const std::optional<QJsonObject> data = co_await m_graphql.query(kGetMeDocument);
    const QJsonValue me = answerField(data, QStringLiteral("me"));
    if (!me.isObject()) {
      co_return std::nullopt;
    }
    UserModel user = UserModel::fromJson(me.toObject());
    // An answer for an earlier session (signed out, or another person signed in, while it was on its
    // way) is not stored as the signed-in user.
    if (co_await answerBelongsToSession(&m_storage, askedUnder, user.id)) {
      co_await m_storage.saveUserId(user.id);
      co_await m_storage.saveCachedUser(QString::fromUtf8(QJsonDocument(user.toJson()).toJson(QJsonDocument::Compact)));
    }
    if (fromServer) {
      *fromServer = true;
    }
    co_return user;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  const std::optional<QString> cached = co_await m_storage.getCachedUser();
  if (!cached) {
    qCInfo(lcAuth) << "Fetching the current user failed and no user is cached:" << failure;
    co_return std::nullopt;
  }
  qCInfo(lcAuth) << "Fetching the current user failed; using the cached user:" << failure;
  co_return UserModel::fromJson(json::parseObject(cached->toUtf8(), QStringLiteral("The cached user")));
}

QCoro::Task<> AuthRepo::logout(std::optional<QString> fcmToken) {
  QJsonObject variables;
  if (fcmToken) {
    variables.insert(QStringLiteral("fcmToken"), *fcmToken);
  }
  try {
    co_await m_graphql.mutate(kLogoutDocument, variables);
  } catch (const std::exception& error) {
    qCInfo(lcAuth) << "Server log-out failed; clearing the session locally:" << error.what();
  }
  co_await m_graphql.setToken(std::nullopt);
}

QCoro::Task<std::optional<QString>> AuthRepo::getAccessToken() { co_return co_await m_storage.getAccessToken(); }

}  // namespace velto
