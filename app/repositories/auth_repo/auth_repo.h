#pragma once

#include "models/auth_model/auth_model.h"
#include "models/user_model/user_model.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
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

  // Sign-up with e-mail verification (auth_repo_account.cpp).
  static inline const QString kSignupInvalidData = QStringLiteral("Signup failed: Invalid data received");
  static inline const QString kVerifyInvalidData = QStringLiteral("Email verification failed: Invalid data received");
  static inline const QString kResendVerificationInvalidData =
      QStringLiteral("Resend verification email failed: Invalid data received");
  static const QString kSignupDocument;
  static const QString kVerifyEmailDocument;
  static const QString kResendVerificationDocument;
  // Creates the account; the answer names the code sent to the address. Nothing is stored.
  virtual QCoro::Task<AuthModel> signup(QString firstName, QString lastName, QString email, QString password,
                                        QString confirmPassword);
  // Exchanges the code for a session; with an access token in the answer the session is stored and
  // the user attached when it can be read.
  virtual QCoro::Task<AuthModel> verifyEmail(qint64 id, qint64 otp);
  virtual QCoro::Task<AuthModel> resendVerificationEmail(qint64 id);

  // Password reset by one-time code (auth_repo_account.cpp).
  static inline const QString kForgotInvalidData = QStringLiteral("Forgot credentials failed: Invalid data received");
  static inline const QString kValidateOtpInvalidData = QStringLiteral("OTP validation failed: Invalid data received");
  static inline const QString kResendOtpInvalidData = QStringLiteral("Resend OTP failed: Invalid data received");
  static const QString kForgotCredentialsDocument;
  static const QString kValidateOtpDocument;
  static const QString kResendOtpDocument;
  static const QString kResetForgotPasswordDocument;
  virtual QCoro::Task<AuthModel> forgotCredentials(QString email);
  // Exchanges the code for a token that may only set the new password; the token is stored as the
  // access token (the stored refresh token stays) so that resetForgotPassword carries it.
  virtual QCoro::Task<AuthModel> validateOTP(qint64 id, qint64 otp);
  virtual QCoro::Task<AuthModel> resendOTP(qint64 previousId);
  // The answer's object, or an empty one when the answer has none; only a failed request throws.
  virtual QCoro::Task<QJsonObject> resetForgotPassword(QString newPassword, QString confirmPassword);
  // Removes the reset token from storage when it is still the stored access token (a later sign-in
  // replaced it otherwise, and that session is kept).
  virtual QCoro::Task<> clearResetToken(QString resetToken);
  // At start: a stored access token that is the token of an unfinished password reset is removed
  // (true), never restored as a session.
  virtual QCoro::Task<bool> dropLeftoverResetToken();

 protected:
  // getMe(), telling whether the user came from the server (not from the cache).
  QCoro::Task<std::optional<UserModel>> fetchMe(bool* fromServer);

  GraphQLService& m_graphql;
  StorageService& m_storage;
};

}  // namespace velto
