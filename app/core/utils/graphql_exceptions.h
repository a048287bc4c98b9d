#pragma once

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
};

// A parsed GraphQL response: the data map (absent or null gives none) and the errors.
struct GraphQLResponse {
  std::optional<QJsonObject> data;
  QList<GraphQLError> errors;

  static GraphQLResponse fromJson(const QJsonObject& body);
};

// A failure with a description text. The failure mapping reads the description for the marker
// words of the failure kinds ("SocketException", "TimeoutException", "FormatException" ...), so
// descriptions never hold request headers, tokens or addresses.
class DescribedException : public std::runtime_error {
 public:
  explicit DescribedException(const QString& description);
  const QString& description() const { return m_description; }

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
class NetworkException : public LinkException {
 public:
  enum class Kind { Socket, Handshake, Client, ConnectionClosed };
  NetworkException(Kind kind, const QString& detail);
  Kind kind() const { return m_kind; }
  std::shared_ptr<const LinkException> clone() const override;

 private:
  Kind m_kind;
};

// The endpoint answered with an unsuccessful status, or with JSON that is not a GraphQL response.
class ServerException : public LinkException {
 public:
  ServerException(int statusCode, std::optional<GraphQLResponse> parsedResponse);
  int statusCode() const { return m_statusCode; }
  const std::optional<GraphQLResponse>& parsedResponse() const { return m_parsed; }
  std::shared_ptr<const LinkException> clone() const override;

 private:
  int m_statusCode;
  std::optional<GraphQLResponse> m_parsed;
};

// The response body could not be parsed as a JSON object.
class ResponseFormatException : public LinkException {
 public:
  ResponseFormatException(int statusCode, const QString& parseError);
  int statusCode() const { return m_statusCode; }
  std::shared_ptr<const LinkException> clone() const override;

 private:
  int m_statusCode;
};

// A failed GraphQL operation: the response's GraphQL errors and/or the link failure.
class OperationException : public DescribedException {
 public:
  OperationException(QList<GraphQLError> graphqlErrors, std::shared_ptr<const LinkException> linkException);
  const QList<GraphQLError>& graphqlErrors() const { return m_errors; }
  const std::shared_ptr<const LinkException>& linkException() const { return m_link; }

 private:
  QList<GraphQLError> m_errors;
  std::shared_ptr<const LinkException> m_link;
};

}  // namespace velto
