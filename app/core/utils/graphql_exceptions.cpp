/*
 * Parses GraphQL answers and turns failures into exceptions that carry a kind, a code and a
 * description. GraphQLResponse::fromJson collects the errors, and GraphQLError::classify decides
 * from message and extensions what each one means. Network, server and format failures are link
 * exceptions; OperationException joins one of them with the GraphQL errors and lets the link
 * failure decide kind and code. Descriptions are built once, in the constructors, and kind and
 * code are not read back from them.
 */
#include "core/utils/graphql_exceptions.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace velto {

namespace {
// Gives "[GraphQLError(message: a), GraphQLError(message: b)]", or "[]" for no errors; the
// extensions are left out.
QString describeErrors(const QList<GraphQLError>& errors) {
  QStringList parts;
  for (const auto& error : errors) {
    parts << QStringLiteral("GraphQLError(message: %1)").arg(error.message);
  }
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString networkDescription(NetworkException::Transport transport, const QString& detail) {
  switch (transport) {
    case NetworkException::Transport::Socket:
      return QStringLiteral("SocketException: ") + detail;
    case NetworkException::Transport::Handshake:
      return QStringLiteral("HandshakeException: ") + detail;
    // A closed connection has a fixed text, so `detail` is dropped here.
    case NetworkException::Transport::ConnectionClosed:
      return QStringLiteral("ClientException: Connection closed before the full response was received");
    case NetworkException::Transport::Client:
      break;
  }
  return QStringLiteral("ClientException: ") + detail;
}

QString serverDescription(int statusCode, const std::optional<GraphQLResponse>& parsed) {
  QString response = QStringLiteral("null");
  if (parsed) {
    // The data appears only as "{...}", which keeps the response's content out of the description.
    // Both values are filled in one pass, so a "%1" inside a server message is not taken for a
    // placeholder.
    response =
        QStringLiteral("Response(data: %1, errors: %2)")
            .arg(parsed->data ? QStringLiteral("{...}") : QStringLiteral("null"), describeErrors(parsed->errors));
  }
  // The status goes in first because its digits cannot contain a placeholder; the free text goes
  // in last.
  return QStringLiteral("ServerException(statusCode: %1, parsedResponse: %2)").arg(statusCode).arg(response);
}
}  // namespace

// An entry that is neither object nor string gives an error with an empty message, which still
// counts as an error in the list.
GraphQLError GraphQLError::fromJson(const QJsonValue& value) {
  GraphQLError error;
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    error.message = object.value(QStringLiteral("message")).toString();
    error.extensions = object.value(QStringLiteral("extensions")).toObject();
  } else if (value.isString()) {
    error.message = value.toString();
  }
  return error;
}

bool GraphQLError::isUnauthorized() const {
  if (message.toLower().contains(QStringLiteral("unauthorized"))) {
    return true;
  }
  if (extensions.value(QStringLiteral("code")).toString() == QStringLiteral("UNAUTHENTICATED")) {
    return true;
  }
  const QJsonValue http = extensions.value(QStringLiteral("http"));
  // A status that is missing or not a number, such as the text "401", reads as -1 and does not
  // match.
  return http.isObject() && http.toObject().value(QStringLiteral("status")).toInt(-1) == 401;
}

ErrorClass GraphQLError::classify() const {
  const QString lower = message.toLower();
  // The session test comes first, so a refused session wins over any other code the error carries.
  if (isUnauthorized() || lower.contains(QStringLiteral("unauthenticated")) || lower.contains(QStringLiteral("401"))) {
    return {ErrorKind::Session, QStringLiteral("UNAUTHENTICATED")};
  }
  // The server names some failures at the head of the message: "ErrBillAlreadyExists: …".
  static const QRegularExpression namedFailure(QStringLiteral("^(Err[A-Z][A-Za-z]*)(?::|$)"));
  // Matched against the original message, as letter case matters: "ErrBillAlreadyExists: x" gives
  // "ErrBillAlreadyExists", while "Error: x" does not match because a capital must follow "Err".
  const QRegularExpressionMatch named = namedFailure.match(message);
  if (named.hasMatch()) {
    return {ErrorKind::Server, named.captured(1)};
  }
  // Must precede the general test below, since "branch not found" also contains "not found".
  if (lower.contains(QStringLiteral("branch not found"))) {
    return {ErrorKind::Server, error_code::kBranchNotFound};
  }
  if (lower.contains(QStringLiteral("not found")) || lower.contains(QStringLiteral("no branchbillingprofile"))) {
    return {ErrorKind::Server, error_code::kNotFound};
  }
  return {ErrorKind::Server, extensions.value(QStringLiteral("code")).toString()};
}

GraphQLResponse GraphQLResponse::fromJson(const QJsonObject& body) {
  GraphQLResponse response;
  const QJsonValue data = body.value(QStringLiteral("data"));
  // A null or missing map leaves `data` unset, which stays distinct from an empty object.
  if (data.isObject()) {
    response.data = data.toObject();
  }
  const QJsonValue errors = body.value(QStringLiteral("errors"));
  if (errors.isArray()) {
    for (const QJsonValue& entry : errors.toArray()) {
      response.errors.append(GraphQLError::fromJson(entry));
    }
  }
  return response;
}

// The base class keeps a UTF-8 copy for what(); the member keeps the QString for description().
DescribedException::DescribedException(const QString& description)
    : std::runtime_error(description.toStdString()), m_description(description) {}

NetworkException::NetworkException(Transport transport, const QString& detail)
    : LinkException(networkDescription(transport, detail)), m_transport(transport) {}

QString NetworkException::code() const {
  switch (m_transport) {
    case Transport::Socket:
      return QStringLiteral("socket");
    case Transport::Handshake:
      return QStringLiteral("handshake");
    case Transport::ConnectionClosed:
      return QStringLiteral("closed");
    case Transport::Client:
      break;
  }
  return QStringLiteral("client");
}

// Copies the concrete type, so a failure held by a LinkException reference can be shared without
// losing its derived part.
std::shared_ptr<const LinkException> NetworkException::clone() const {
  return std::make_shared<NetworkException>(*this);
}

// The base class is initialised before the members, so the description reads parsedResponse before
// it is moved into m_parsed. Keep that order.
ServerException::ServerException(int statusCode, std::optional<GraphQLResponse> parsedResponse)
    : LinkException(serverDescription(statusCode, parsedResponse)),
      m_statusCode(statusCode),
      m_parsed(std::move(parsedResponse)) {}

// Wider than kind(), which looks at the status alone: a status 400 with an "UNAUTHENTICATED" error
// gives true here while kind() is Server.
bool ServerException::isUnauthorized() const {
  if (m_statusCode == 401) {
    return true;
  }
  if (m_parsed) {
    for (const GraphQLError& error : m_parsed->errors) {
      if (error.classify().kind == ErrorKind::Session) {
        return true;
      }
    }
  }
  return false;
}

std::shared_ptr<const LinkException> ServerException::clone() const { return std::make_shared<ServerException>(*this); }

// The parser's text is filled in last, so a percent sign in it is not taken for a placeholder.
ResponseFormatException::ResponseFormatException(int statusCode, const QString& parseError)
    : LinkException(QStringLiteral("ResponseFormatException(statusCode: %1, originalException: FormatException: %2)")
                        .arg(statusCode)
                        .arg(parseError)),
      m_statusCode(statusCode) {}

std::shared_ptr<const LinkException> ResponseFormatException::clone() const {
  return std::make_shared<ResponseFormatException>(*this);
}

// As in ServerException, the description is built from both arguments before they are moved into
// the members. A null linkException is allowed and means there was no link failure.
OperationException::OperationException(QList<GraphQLError> graphqlErrors,
                                       std::shared_ptr<const LinkException> linkException)
    : DescribedException(QStringLiteral("OperationException(linkException: %1, graphqlErrors: %2)")
                             .arg(linkException ? linkException->description() : QStringLiteral("null"),
                                  describeErrors(graphqlErrors))),
      m_errors(std::move(graphqlErrors)),
      m_link(std::move(linkException)) {}

// Only the first GraphQL error counts when there is no link failure; with neither, the kind is
// Unknown.
ErrorKind OperationException::kind() const {
  if (m_link) {
    return m_link->kind();
  }
  return m_errors.isEmpty() ? ErrorKind::Unknown : m_errors.first().classify().kind;
}

// Makes the same choice as kind(), so the two describe the same failure; change both together.
// With no failure to ask, the code is empty.
QString OperationException::code() const {
  if (m_link) {
    return m_link->code();
  }
  return m_errors.isEmpty() ? QString() : m_errors.first().classify().code;
}

}  // namespace velto
