/*
 * Sends the sign-up, e-mail verification and password-reset mutations and decodes the answers.
 * Sign-up, forgotCredentials and the resends store nothing here. verifyEmail stores a token pair
 * and then reads the user under it, while validateOTP puts a reset token into the same
 * access-token slot and records it as a mark. resetForgotPassword relies on that stored token, so
 * it comes after validateOTP; clearResetToken or, at the next start, dropLeftoverResetToken then
 * takes the token out again.
 */
#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/graphql_answer.h"

namespace velto {

const QString AuthRepo::kSignupDocument = QStringLiteral(R"(mutation Signup($input: SignupInput!) {
  signup(input: $input) {
    id
    expiresAt
    resendAvailableAt
  }
})");

// The variable is $verifyEmailId although the argument it feeds is id, so verifyEmail() must use
// the variable's name as its key; the resend and validate documents follow the same pattern.
const QString AuthRepo::kVerifyEmailDocument =
    QStringLiteral(R"(mutation VerifyEmailAndAutoLogin($verifyEmailId: Int!, $otp: Int!) {
  verifyEmailAndAutoLogin(id: $verifyEmailId, otp: $otp) {
    accessToken
    expiresAt
    message
    refreshToken
    userId
  }
})");

const QString AuthRepo::kResendVerificationDocument =
    QStringLiteral(R"(mutation ResendVerificationEmail($resendVerificationEmailId: Int!) {
  resendVerificationEmail(id: $resendVerificationEmailId) {
    id
    expiresAt
    resendAvailableAt
  }
})");

const QString AuthRepo::kForgotCredentialsDocument =
    QStringLiteral(R"(mutation ForgotCredentials($input: ForgotCredentialsInput!) {
  forgotCredentials(input: $input) {
    expiresAt
    id
    resendAvailableAt
  }
})");

// Asks for the access token alone, which is why validateOTP() has no refresh token to store.
const QString AuthRepo::kValidateOtpDocument =
    QStringLiteral(R"(mutation ValidateOTP($validateOtpId: Int!, $otp: Int!) {
  validateOTP(id: $validateOtpId, otp: $otp) {
    accessToken
  }
})");

const QString AuthRepo::kResendOtpDocument = QStringLiteral(R"(mutation ResendOTP($previousId: Int!) {
  resendOTP(previousId: $previousId) {
    expiresAt
    id
    resendAvailableAt
  }
})");

const QString AuthRepo::kResetForgotPasswordDocument =
    QStringLiteral(R"(mutation ResetForgotPassword($input: ResetForgotPassword!) {
  resetForgotPassword(input: $input) {
    message
    id
  }
})");

// The two passwords are not compared here; both go to the server as they were given.
QCoro::Task<AuthModel> AuthRepo::signup(QString firstName, QString lastName, QString email, QString password,
                                        QString confirmPassword) {
  const QJsonObject input{{QStringLiteral("firstName"), firstName},
                          {QStringLiteral("lastName"), lastName},
                          {QStringLiteral("email"), email},
                          {QStringLiteral("password"), password},
                          {QStringLiteral("confirmPassword"), confirmPassword}};
  const QJsonObject variables{{QStringLiteral("input"), input}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kSignupDocument, variables);
  co_return AuthModel::fromJson(answerObject(data, QStringLiteral("signup"), kSignupInvalidData));
}

QCoro::Task<AuthModel> AuthRepo::verifyEmail(qint64 id, qint64 otp) {
  const QJsonObject variables{{QStringLiteral("verifyEmailId"), id}, {QStringLiteral("otp"), otp}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kVerifyEmailDocument, variables);
  AuthModel auth =
      AuthModel::fromJson(answerObject(data, QStringLiteral("verifyEmailAndAutoLogin"), kVerifyInvalidData));
  // Without an access token there is no session to store, so the decoded answer goes back as it
  // is.
  if (!auth.accessToken) {
    co_return auth;
  }
  // Must come before getMe(), which reads the stored token as the one it asks under and compares
  // it again when the answer arrives.
  co_await m_graphql.setToken(auth.accessToken, auth.refreshToken);
  const std::optional<UserModel> user = co_await getMe();
  if (user) {
    auth = auth.copyWithUser(user);
  }
  co_return auth;
}

QCoro::Task<AuthModel> AuthRepo::resendVerificationEmail(qint64 id) {
  const QJsonObject variables{{QStringLiteral("resendVerificationEmailId"), id}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kResendVerificationDocument, variables);
  co_return AuthModel::fromJson(
      answerObject(data, QStringLiteral("resendVerificationEmail"), kResendVerificationInvalidData));
}

QCoro::Task<AuthModel> AuthRepo::forgotCredentials(QString email) {
  const QJsonObject input{{QStringLiteral("email"), email}};
  const QJsonObject variables{{QStringLiteral("input"), input}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kForgotCredentialsDocument, variables);
  co_return AuthModel::fromJson(answerObject(data, QStringLiteral("forgotCredentials"), kForgotInvalidData));
}

QCoro::Task<AuthModel> AuthRepo::validateOTP(qint64 id, qint64 otp) {
  const QJsonObject variables{{QStringLiteral("validateOtpId"), id}, {QStringLiteral("otp"), otp}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kValidateOtpDocument, variables);
  AuthModel auth = AuthModel::fromJson(answerObject(data, QStringLiteral("validateOTP"), kValidateOtpInvalidData));
  if (auth.accessToken) {
    // Marked first: whatever ends the reset (a quit, a crash), the next start never takes this
    // token for a session.
    co_await m_storage.markResetToken(*auth.accessToken);
    // If the program ends between the mark and this step, the mark names a token that is not
    // stored. The next start then finds no match, deletes the mark and keeps whatever token is
    // there.
    co_await m_graphql.setToken(auth.accessToken);
  }
  co_return auth;
}

QCoro::Task<AuthModel> AuthRepo::resendOTP(qint64 previousId) {
  const QJsonObject variables{{QStringLiteral("previousId"), previousId}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kResendOtpDocument, variables);
  co_return AuthModel::fromJson(answerObject(data, QStringLiteral("resendOTP"), kResendOtpInvalidData));
}

QCoro::Task<QJsonObject> AuthRepo::resetForgotPassword(QString newPassword, QString confirmPassword) {
  const QJsonObject input{{QStringLiteral("newPassword"), newPassword},
                          {QStringLiteral("confirmPassword"), confirmPassword}};
  const QJsonObject variables{{QStringLiteral("input"), input}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kResetForgotPasswordDocument, variables);
  // toObject() gives an empty object for a missing or null field, so there is no invalid-data
  // error here as in the other calls.
  co_return answerField(data, QStringLiteral("resetForgotPassword")).toObject();
}

QCoro::Task<> AuthRepo::clearResetToken(QString resetToken) {
  const std::optional<QString> stored = co_await m_storage.getAccessToken();
  // The comparison protects a newer session: with reset token "A" given and "B" stored by a later
  // sign-in, "B" stays.
  if (stored && *stored == resetToken) {
    qCInfo(lcAuth) << "Removing the password-reset token from storage";
    co_await m_graphql.setToken(std::nullopt);
  }
  // The mark goes in both cases, and last. Were it deleted first and the program then stopped, a
  // reset token still in storage could no longer be told from a session's token.
  co_await m_storage.clearResetTokenMark();
}

QCoro::Task<bool> AuthRepo::dropLeftoverResetToken() {
  const std::optional<QString> mark = co_await m_storage.getResetTokenMark();
  // Without a mark nothing says that the stored token came from a reset, so it is left alone.
  if (!mark) {
    co_return false;
  }
  const std::optional<QString> stored = co_await m_storage.getAccessToken();
  // With mark "A", a stored "A" is a leftover; a stored "B" belongs to a later sign-in, and no
  // stored token means nothing is left to remove. The last two give false.
  const bool leftover = stored && *stored == *mark;
  if (leftover) {
    qCInfo(lcAuth) << "A password-reset token was left from an unfinished reset; it is removed";
    co_await m_graphql.setToken(std::nullopt);
  }
  co_await m_storage.clearResetTokenMark();
  co_return leftover;
}

}  // namespace velto
