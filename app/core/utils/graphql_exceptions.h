#pragma once

#include "core/utils/app_error.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace velto {

// One entry of a GraphQL response's "errors" list.
struct GraphQLError {
  QString message;
  QJsonObject extensions;

  static GraphQLError fromJson(const QJsonValue& value);
  bool operator==(const GraphQLError&) const = default;
  // True when the error says the request had no usable session: its message mentions
  // "unauthorized", its code is "UNAUTHENTICATED" or it carries an http status of 401.
  bool isUnauthorized() const;
  // What the server's error says, read once here where the answer is parsed: Session for a
  // refused session (isUnauthorized, or "unauthenticated" or "401" in the message), else Server
  // with the code the message opens with ("ErrBillAlreadyExists: …"), BRANCH_NOT_FOUND for a
  // message about a branch that is not found, NOT_FOUND for any other "not found" (or "No
  // BranchBillingProfile"), in any letter case, else the extensions' code.
  ErrorClass classify() const;
};

// A parsed GraphQL response: the data map (absent or null gives none) and the errors.
struct GraphQLResponse {
  std::optional<QJsonObject> data;
  QList<GraphQLError> errors;

  static GraphQLResponse fromJson(const QJsonObject& body);
};

// A failure with a description text, for logs and telemetry: descriptions never hold request
// headers, tokens or addresses. What kind of failure it is comes from its type (kind(), code()),
// never from the description.
class DescribedException : public std::runtime_error, public TypedError {
 public:
  explicit DescribedException(const QString& description);
  const QString& description() const { return m_description; }
  ErrorKind kind() const override { return ErrorKind::Unknown; }
  QString code() const override { return QString(); }

 private:
  QString m_description;
};

// A failure of the transport layer under a GraphQL operation.
class LinkException : public DescribedException {
 public:
  using DescribedException::DescribedException;
  virtual std::shared_ptr<const LinkException> clone() const = 0;
};

// The request failed before any response arrived (refused, reset, TLS, closed connection).
// Kind Network; code "socket", "handshake", "client" or "closed".
class NetworkException : public LinkException {
 public:
  enum class Transport { Socket, Handshake, Client, ConnectionClosed };
  NetworkException(Transport transport, const QString& detail);
  Transport transport() const { return m_transport; }
  ErrorKind kind() const override { return ErrorKind::Network; }
  QString code() const override;
  std::shared_ptr<const LinkException> clone() const override;

 private:
  Transport m_transport;
};

// The endpoint answered with an unsuccessful status, or with JSON that is not a GraphQL response.
// Kind Server (Session for the status 401); code the status.
class ServerException : public LinkException {
 public:
  ServerException(int statusCode, std::optional<GraphQLResponse> parsedResponse);
  int statusCode() const { return m_statusCode; }
  const std::optional<GraphQLResponse>& parsedResponse() const { return m_parsed; }
  // The status 401, or a parsed error that refuses the session.
  bool isUnauthorized() const;
  ErrorKind kind() const override { return m_statusCode == 401 ? ErrorKind::Session : ErrorKind::Server; }
  QString code() const override { return QString::number(m_statusCode); }
  std::shared_ptr<const LinkException> clone() const override;

 private:
  int m_statusCode;
  std::optional<GraphQLResponse> m_parsed;
};

// The response body could not be parsed as a JSON object. Kind Response; code the status.
class ResponseFormatException : public LinkException {
 public:
  ResponseFormatException(int statusCode, const QString& parseError);
  int statusCode() const { return m_statusCode; }
  ErrorKind kind() const override { return ErrorKind::Response; }
  QString code() const override { return QString::number(m_statusCode); }
  std::shared_ptr<const LinkException> clone() const override;

 private:
  int m_statusCode;
};

// A failed GraphQL operation: the response's GraphQL errors and/or the link failure. Its kind and
// code are those of the link failure when there is one, else those of the first GraphQL error.
class OperationException : public DescribedException {
 public:
  OperationException(QList<GraphQLError> graphqlErrors, std::shared_ptr<const LinkException> linkException);
  const QList<GraphQLError>& graphqlErrors() const { return m_errors; }
  const std::shared_ptr<const LinkException>& linkException() const { return m_link; }
  ErrorKind kind() const override;
  QString code() const override;

 private:
  QList<GraphQLError> m_errors;
  std::shared_ptr<const LinkException> m_link;
};

}  // namespace velto
