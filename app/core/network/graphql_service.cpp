#include "core/network/graphql_service.h"

#include "core/logging/log_categories.h"
#include "core/network/app_config.h"
#include "core/network/execute_with_timeout.h"
#include "core/network/reply_wait.h"
#include "core/services/storage_service.h"
#include "core/services/telemetry_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace velto {

// What one query or mutation shares with its time-out: the request on the wire, to abort it.
struct detail::GraphQLRequestState {
  QPointer<QNetworkReply> reply;
  bool cancelled = false;
  // A mutation is sent once: the network layer may not send it again by itself.
  bool resendable = true;

  void cancel() {
    cancelled = true;
    if (reply) {
      reply->abort();
    }
  }
};

// The result of the refresh in progress, awaited by every request refused meanwhile.
class GraphQLService::PendingRefresh {
 public:
  void resolve(bool value) {
    m_value = value;
    m_signal.settle();
  }
  QCoro::Task<bool> result() {
    if (!m_signal.isSettled()) {
      co_await qCoro(&m_signal, &detail::RaceSignal::settled);
    }
    co_return m_value;
  }

 private:
  bool m_value = false;
  detail::RaceSignal m_signal;
};

namespace {

// The file to upload could not be opened: thrown before any request, passed on unchanged.
class FileOpenException : public std::runtime_error {
 public:
  FileOpenException() : std::runtime_error("FileSystemException: Cannot open the file to upload") {}
};

// The body of a request that must reach the server at most once. Qt's HTTP layer sends a request
// again by itself when the connection closes before any answer, by rewinding the body; this body
// cannot be rewound once a byte of it was read, so such a resend ends the request with
// ContentReSendError instead. Before the first byte is read, nothing of the request can have been
// applied, and the rewind is allowed.
class OneShotBody final : public QIODevice {
 public:
  explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return m_data.size() - m_position; }
  qint64 size() const override { return m_data.size(); }
  bool atEnd() const override { return m_position >= m_data.size(); }
  bool reset() override { return m_position == 0; }

 protected:
  qint64 readData(char* out, qint64 maxSize) override {
    const qint64 count = std::min<qint64>(maxSize, m_data.size() - m_position);
    if (count <= 0) {
      return m_position >= m_data.size() ? -1 : 0;
    }
    std::memcpy(out, m_data.constData() + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray m_data;
  qint64 m_position = 0;
};

// The failure of a request that got no usable response. The detail never holds the address.
NetworkException transportFailure(QNetworkReply* reply) {
  using Transport = NetworkException::Transport;
  const auto error = reply->error();
  QString detail = reply->errorString();
  detail.replace(reply->url().toString(), QStringLiteral("<endpoint>"));
  switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:  // a mutation whose connection closed before any answer
      return NetworkException(Transport::ConnectionClosed, detail);
    case QNetworkReply::SslHandshakeFailedError:
      return NetworkException(Transport::Handshake, detail);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return NetworkException(Transport::Socket, detail);
    default:
      return NetworkException(Transport::Client, detail);
  }
}

bool isTransportError(QNetworkReply::NetworkError error) {
  // Codes below 200 are failures of the connection itself (and of proxies); higher codes come
  // with an HTTP answer, which the GraphQL layer reads. A refused resend got no answer at all.
  return error != QNetworkReply::NoError &&
         (static_cast<int>(error) < 200 || error == QNetworkReply::ContentReSendError);
}

// Sends one request and reads its answer as a GraphQL response.
QCoro::Task<GraphQLResponse> sendHttp(QNetworkAccessManager* network, QNetworkRequest request, QByteArray body,
                                      std::shared_ptr<detail::GraphQLRequestState> state);

std::optional<QString> optionalText(const QJsonValue& value) {
  return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QString stripLeadingOperationMarker(QString text) {
  const QString marker = QStringLiteral("OperationException:");
  if (text.startsWith(marker)) {
    text.remove(0, marker.size());
  }
  return text.trimmed();
}

QString messageOrSession(const GraphQLError& error) {
  return error.classify().kind == ErrorKind::Session ? GraphQLService::kSessionExpiredMessage : error.message;
}

bool isProgrammingError(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::runtime_error&) {
    return false;  // failures meant to be caught: I/O, channels, AppException ...
  } catch (...) {
    return true;  // logic errors, bad casts, bad optional access and anything not a std::exception
  }
}

}  // namespace

namespace {
QCoro::Task<GraphQLResponse> sendHttp(QNetworkAccessManager* network, QNetworkRequest request, QByteArray body,
                                      std::shared_ptr<detail::GraphQLRequestState> state) {
  if (state->cancelled) {
    throw NetworkException(NetworkException::Transport::Client, QStringLiteral("request cancelled"));
  }
  QPointer<QNetworkReply> reply;
  if (state->resendable) {
    reply = network->post(request, body);
  } else {
    auto* device = new OneShotBody(std::move(body));
    request.setHeader(QNetworkRequest::ContentLengthHeader, device->size());
    // Streamed from the device as it is, so that the network layer holds no copy to resend.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    reply = network->post(request, device);
    device->setParent(reply.data());
  }
  state->reply = reply;
  co_await waitForReplyFinished(reply);
  if (!reply) {
    throw NetworkException(NetworkException::Transport::Client, QStringLiteral("request abandoned"));
  }
  state->reply = nullptr;
  reply->deleteLater();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid() || isTransportError(reply->error())) {
    throw transportFailure(reply);
  }
  co_return GraphQLService::interpretResponse(status.toInt(), reply->readAll());
}
}  // namespace

GraphQLService::GraphQLService(StorageService& storage, QObject* parent) : QObject(parent), m_storage(storage) {}

GraphQLService::~GraphQLService() {
  m_awaits.renew();
  m_mainNetwork.reset();
  m_billingNetwork.reset();
}

QNetworkAccessManager* GraphQLService::network(Endpoint endpoint) {
  auto& slot = endpoint == Endpoint::Billing ? m_billingNetwork : m_mainNetwork;
  if (!slot) {
    slot = std::make_unique<QNetworkAccessManager>();
    // Answers are read as they come; redirects are not followed for API calls.
    slot->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  }
  return slot.get();
}

QNetworkRequest GraphQLService::baseRequest(const QUrl& url) const {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
  request.setRawHeader(QByteArrayLiteral("client-type"), QByteArrayLiteral("native"));
  request.setRawHeader(QByteArrayLiteral("apollo-require-preflight"), QByteArrayLiteral("true"));
  return request;
}

QCoro::Task<std::optional<QJsonObject>> GraphQLService::query(QString document, QJsonObject variables,
                                                              bool useBillingUrl) {
  return execute(std::move(document), std::move(variables), useBillingUrl, true);
}

QCoro::Task<std::optional<QJsonObject>> GraphQLService::mutate(QString document, QJsonObject variables,
                                                               bool useBillingUrl) {
  // A mutation the server committed must not be applied twice: it is never resent by the network
  // layer, and a dropped one fails.
  return execute(std::move(document), std::move(variables), useBillingUrl, false);
}

QCoro::Task<std::optional<QJsonObject>> GraphQLService::execute(QString document, QJsonObject variables,
                                                                bool useBillingUrl, bool resendable) {
  const AwaitGuard guard = m_awaits.guard();
  const Endpoint endpoint = useBillingUrl ? Endpoint::Billing : Endpoint::Main;
  network(endpoint);
  auto state = std::make_shared<detail::GraphQLRequestState>();
  state->resendable = resendable;
  std::optional<QJsonObject> data;
  std::exception_ptr failure;
  try {
    // The cancel callback is a named local, never a lambda temporary of the co_await expression
    // (docs/coroutines.md).
    std::function<void()> cancel = [state] { state->cancel(); };
    QCoro::Task<std::optional<QJsonObject>> chain = runChain(document, variables, endpoint, state);
    QCoro::Task<std::optional<QJsonObject>> bounded = executeWithTimeout(std::move(chain), kTimeout, std::move(cancel));
    data = co_await std::move(bounded);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!guard) {
    // The client was torn down under the request (the application closing): its callers — the
    // repositories and state holders of the closing application — are gone too and must not run.
    co_await ParkForever{};
  }
  if (!failure) {
    co_return data;
  }
  std::rethrow_exception(mapRequestError(failure, document, TelemetryService::currentStackTrace()));
}

QCoro::Task<GraphQLResponse> GraphQLService::sendWithAuth(QString document, QJsonObject variables, Endpoint endpoint,
                                                          std::shared_ptr<detail::GraphQLRequestState> state) {
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QString> token;
  try {
    QCoro::Task<std::optional<QString>> read = m_storage.getAccessToken();
    token = co_await std::move(read);
  } catch (const std::exception& error) {
    qCInfo(lcGraphQL).noquote() << "the access token could not be read; the request goes without it:"
                                << ErrorHandler::forLog(error);
    token.reset();
  }
  if (!guard) {
    throw NetworkException(NetworkException::Transport::Client, QStringLiteral("client closed"));
  }
  const QUrl url(endpoint == Endpoint::Billing ? AppConfig::billingUrl() : AppConfig::baseUrl());
  QNetworkRequest request = baseRequest(url);
  if (token && !token->isEmpty()) {
    request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8());
  }
  QJsonObject body{{QStringLiteral("query"), document}, {QStringLiteral("variables"), variables}};
  const QString name = extractOperationName(document);
  body.insert(QStringLiteral("operationName"), name == QStringLiteral("Unknown") ? QJsonValue() : QJsonValue(name));
  const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
  QCoro::Task<GraphQLResponse> send = sendHttp(network(endpoint), request, payload, state);
  co_return co_await std::move(send);
}

QCoro::Task<std::optional<QJsonObject>> GraphQLService::runChain(QString document, QJsonObject variables,
                                                                 Endpoint endpoint,
                                                                 std::shared_ptr<detail::GraphQLRequestState> state) {
  const AwaitGuard guard = m_awaits.guard();
  GraphQLResponse response;
  std::shared_ptr<const LinkException> linkFailure;
  bool unauthorized = false;
  // A refusal of a token that has been replaced since (a refresh or a new sign-in finished while the
  // request was on its way) says nothing about the current token: the request goes once more with
  // the current one, and no refresh starts for it.
  bool resentWithCurrentToken = false;
  for (;;) {
    const int generation = m_clientGeneration;  // taken before the token is read
    response = GraphQLResponse();
    linkFailure.reset();
    unauthorized = false;
    try {
      QCoro::Task<GraphQLResponse> first = sendWithAuth(document, variables, endpoint, state);
      response = co_await std::move(first);
      for (const GraphQLError& error : response.errors) {
        unauthorized = unauthorized || error.isUnauthorized();
      }
    } catch (const LinkException& error) {
      linkFailure = error.clone();
      const auto* server = dynamic_cast<const ServerException*>(&error);
      unauthorized = server && server->isUnauthorized();
    }
    // Resent only when the tokens changed since this request read them and a session is held: a
    // refresh in flight is joined below, and an ended session has no current token to send.
    if (!unauthorized || !guard || state->cancelled || m_refreshInProgress || m_sessionExpired ||
        resentWithCurrentToken || m_clientGeneration == generation) {
      break;
    }
    resentWithCurrentToken = true;
  }
  if (unauthorized && guard && !state->cancelled) {
    QCoro::Task<bool> refresh = refreshToken();
    const bool refreshed = co_await std::move(refresh);
    if (!guard) {
      throw NetworkException(NetworkException::Transport::Client, QStringLiteral("client closed"));
    }
    if (refreshed) {
      // The resend's outcome, success or failure, is the answer; it is not examined again.
      GraphQLResponse again;
      try {
        QCoro::Task<GraphQLResponse> resend = sendWithAuth(document, variables, endpoint, state);
        again = co_await std::move(resend);
      } catch (const LinkException& error) {
        throw OperationException({}, error.clone());
      }
      if (!again.errors.isEmpty()) {
        throw OperationException(again.errors, nullptr);
      }
      co_return again.data;
    }
    QCoro::Task<> expire = handleUnauthorized();
    co_await std::move(expire);
  }
  if (linkFailure) {
    throw OperationException({}, linkFailure);
  }
  if (!response.errors.isEmpty()) {
    // Partial data with errors counts as a failure.
    throw OperationException(response.errors, nullptr);
  }
  co_return response.data;
}

GraphQLResponse GraphQLService::interpretResponse(int statusCode, const QByteArray& body) {
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    throw ResponseFormatException(
        statusCode, QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
  }
  if (!document.isObject()) {
    throw ResponseFormatException(statusCode, QStringLiteral("the response is not a JSON object"));
  }
  const QJsonObject object = document.object();
  GraphQLResponse response = GraphQLResponse::fromJson(object);
  const bool hasErrorList = object.value(QStringLiteral("errors")).isArray();
  if (statusCode < 200 || statusCode >= 300 || (!response.data && !hasErrorList)) {
    throw ServerException(statusCode, response);
  }
  return response;
}

// --- Token refresh and session expiry ----------------------------------------------------------

QCoro::Task<> GraphQLService::setToken(std::optional<QString> accessToken, std::optional<QString> refreshToken) {
  const AwaitGuard guard = m_awaits.guard();
  if (!accessToken) {
    QCoro::Task<> clear = m_storage.clearTokens();
    co_await std::move(clear);
  } else {
    QCoro::Task<> save = m_storage.saveTokens(accessToken, refreshToken);
    co_await std::move(save);
    if (!guard) {
      co_return;
    }
    m_sessionExpired = false;
  }
  if (guard) {
    notifyUpdate();
  }
}

QCoro::Task<bool> GraphQLService::refreshToken() {
  if (m_refreshInProgress) {
    std::shared_ptr<PendingRefresh> pending = m_pendingRefresh;
    if (!pending) {
      co_return false;
    }
    co_return co_await pending->result();
  }
  m_refreshInProgress = true;
  auto pending = std::make_shared<PendingRefresh>();
  m_pendingRefresh = pending;
  QCoro::Task<bool> refresh = performRefresh();
  const bool refreshed = co_await std::move(refresh);
  pending->resolve(refreshed);
  co_return refreshed;
}

QCoro::Task<bool> GraphQLService::performRefresh() {
  const AwaitGuard guard = m_awaits.guard();
  bool refreshed = false;
  try {
    QCoro::Task<std::optional<QString>> read = m_storage.getRefreshToken();
    const std::optional<QString> stored = co_await std::move(read);
    if (stored && guard) {
      // A bare request: the two fixed headers only, no session header and no refresh on failure.
      QNetworkRequest request = baseRequest(QUrl(AppConfig::baseUrl()));
      // Behind the requests already queued for the endpoint, so that those refused together with
      // the first one are answered before the new tokens arrive and share this refresh.
      request.setPriority(QNetworkRequest::LowPriority);
      const QJsonObject body{
          {QStringLiteral("operationName"), QStringLiteral("RefreshAccessToken")},
          {QStringLiteral("query"), kRefreshDocument},
          {QStringLiteral("variables"),
           QJsonObject{{QStringLiteral("input"), QJsonObject{{QStringLiteral("refreshToken"), *stored}}}}}};
      auto state = std::make_shared<detail::GraphQLRequestState>();
      state->resendable = false;  // a refresh token is used once
      const QByteArray encoded = QJsonDocument(body).toJson(QJsonDocument::Compact);
      std::function<void()> cancel = [state] { state->cancel(); };
      QCoro::Task<GraphQLResponse> send = sendHttp(network(Endpoint::Main), request, encoded, state);
      QCoro::Task<GraphQLResponse> bounded = executeWithTimeout(std::move(send), kTimeout, std::move(cancel));
      const GraphQLResponse response = co_await std::move(bounded);
      const QJsonValue payload =
          response.data ? response.data->value(QStringLiteral("refreshAccessToken")) : QJsonValue();
      if (guard && payload.isObject()) {
        const QJsonObject tokens = payload.toObject();
        const std::optional<QString> access = optionalText(tokens.value(QStringLiteral("accessToken")));
        const std::optional<QString> refresh = optionalText(tokens.value(QStringLiteral("refreshToken")));
        QCoro::Task<> save = m_storage.saveTokens(access, refresh);
        co_await std::move(save);
        if (guard) {
          m_sessionExpired = false;
          notifyUpdate();
          refreshed = true;
        }
      }
    }
  } catch (const std::exception& error) {
    qCInfo(lcGraphQL) << "token refresh failed:" << TelemetryService::redactSecrets(QString::fromUtf8(error.what()));
    refreshed = false;
  } catch (...) {
    // Not a failure of the refresh itself: the refresh state is released all the same.
    qCWarning(lcGraphQL) << "token refresh failed: unknown failure";
    refreshed = false;
  }
  if (guard) {
    m_refreshInProgress = false;
    m_pendingRefresh.reset();
  }
  co_return refreshed;
}

QCoro::Task<> GraphQLService::handleUnauthorized() {
  const AwaitGuard guard = m_awaits.guard();
  if (m_sessionExpired) {
    co_return;
  }
  m_sessionExpired = true;
  QCoro::Task<> clear = m_storage.clearTokens();
  co_await std::move(clear);
  if (!guard) {
    co_return;
  }
  notifyUpdate();
  if (m_onSessionExpired) {
    SessionExpiredCallback callback = m_onSessionExpired;
    QCoro::Task<> run = callback();
    co_await std::move(run);
  }
}

void GraphQLService::notifyUpdate() {
  ++m_clientGeneration;
  Q_EMIT clientsUpdated();
}

// --- Failure mapping ---------------------------------------------------------------------------

QString GraphQLService::extractOperationName(const QString& document) {
  static const QRegularExpression operationName(QStringLiteral("(?:query|mutation)\\s+([a-zA-Z0-9_]+)"));
  const QRegularExpressionMatch match = operationName.match(document);
  return match.hasMatch() ? match.captured(1) : QStringLiteral("Unknown");
}

QString GraphQLService::extractErrorMessage(const OperationException& failure) {
  if (!failure.graphqlErrors().isEmpty()) {
    return messageOrSession(failure.graphqlErrors().first());
  }
  const std::shared_ptr<const LinkException>& link = failure.linkException();
  if (!link) {
    const QString text = stripLeadingOperationMarker(failure.description());
    return text.isEmpty() ? kUnknownMessage : text;
  }
  const auto* server = dynamic_cast<const ServerException*>(link.get());
  if (server && server->parsedResponse() && !server->parsedResponse()->errors.isEmpty()) {
    return messageOrSession(server->parsedResponse()->errors.first());
  }
  switch (link->kind()) {
    case ErrorKind::Network:
      return kNetworkMessage;
    case ErrorKind::Response:
      return kInvalidResponseMessage;
    case ErrorKind::Server:
    case ErrorKind::Session:
      return kServerUnreachableMessage;
    default:
      return kConnectionErrorMessage;
  }
}

std::exception_ptr GraphQLService::mapRequestError(const std::exception_ptr& failure, const QString& document,
                                                   const QString& stackTrace) {
  const ErrorClass origin = classifyError(failure);
  if (origin.kind != ErrorKind::Network) {
    TelemetryService::instance().reportGraphQLError(extractOperationName(document), failure, stackTrace);
  }
  if (origin.kind == ErrorKind::Timeout) {
    return std::make_exception_ptr(AppException(kTimeoutMessage, origin));
  }
  if (origin.kind == ErrorKind::Network) {
    return std::make_exception_ptr(AppException(kNetworkMessage, origin));
  }
  try {
    std::rethrow_exception(failure);
  } catch (const OperationException& operation) {
    return std::make_exception_ptr(AppException(extractErrorMessage(operation), origin));
  } catch (...) {
  }
  if (!isProgrammingError(failure)) {
    return failure;
  }
  return std::make_exception_ptr(AppException(kConnectionFailedMessage, origin));
}

// --- Multipart upload --------------------------------------------------------------------------

QString GraphQLService::uploadFileExtension(const QString& filePath) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
  // The name alone: a dot in a folder name never yields an extension.
  const QString name = QFileInfo(filePath).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0 || (dot == 0 && name.size() > 1)) {
    const QString extension = name.mid(dot + 1);
    if (plain.match(extension).hasMatch()) {
      return extension.toLower();
    }
  }
  return QStringLiteral("jpeg");
}

QUrl GraphQLService::uploadUrl(const QString& baseUrl, const QString& servicePath) {
  const QUrl base(baseUrl);
  QString path = servicePath;
  if (path.startsWith(QLatin1Char('/'))) {
    path.remove(0, 1);
  }
  QUrl url;
  url.setScheme(base.scheme());
  url.setHost(base.host());
  url.setPort(base.port());
  url.setPath(QLatin1Char('/') + path);
  return url;
}

std::exception_ptr GraphQLService::mapUploadError(const std::exception_ptr& failure, const QString& document,
                                                  const QString& stackTrace) {
  const ErrorClass origin = classifyError(failure);
  if (origin.kind != ErrorKind::Network) {
    TelemetryService::instance().reportGraphQLError(document, failure, stackTrace);
  }
  if (origin.kind == ErrorKind::Timeout) {
    return std::make_exception_ptr(AppException(kTimeoutMessage, origin));
  }
  if (origin.kind == ErrorKind::Network) {
    return std::make_exception_ptr(AppException(kNetworkMessage, origin));
  }
  if (!isProgrammingError(failure)) {
    return failure;
  }
  return std::make_exception_ptr(AppException(kConnectionFailedMessage, origin));
}

QCoro::Task<QJsonObject> GraphQLService::uploadMultipart(QString filePath, QString mimeType, QString document,
                                                         QString servicePath, QString fileVariablePath,
                                                         QJsonObject variables) {
  Q_UNUSED(mimeType);  // the stored name takes the local file name's extension
  const AwaitGuard guard = m_awaits.guard();
  // Reading the token and opening the file happen before the request; their failures reach the
  // caller unchanged.
  QCoro::Task<std::optional<QString>> read = m_storage.getAccessToken();
  const std::optional<QString> token = co_await std::move(read);
  if (!guard) {
    co_await ParkForever{};  // torn down under the request: see execute()
  }
  QJsonObject answer;
  std::exception_ptr failure;
  bool unopened = false;
  try {
    QCoro::Task<QJsonObject> send = sendUpload(filePath, document, servicePath, fileVariablePath, variables, token);
    answer = co_await std::move(send);
  } catch (const FileOpenException&) {
    failure = std::current_exception();
    unopened = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_await ParkForever{};
  }
  if (!failure) {
    co_return answer;
  }
  if (unopened) {
    std::rethrow_exception(failure);
  }
  std::rethrow_exception(mapUploadError(failure, document, TelemetryService::currentStackTrace()));
}

QCoro::Task<QJsonObject> GraphQLService::sendUpload(QString filePath, QString document, QString servicePath,
                                                    QString fileVariablePath, QJsonObject variables,
                                                    std::optional<QString> token) {
  auto file = std::make_unique<QFile>(filePath);
  if (!file->open(QIODevice::ReadOnly)) {
    // Not a request failure: thrown before anything is sent, and passed on unchanged.
    throw FileOpenException();
  }
  const QString fileName =
      QStringLiteral("upload-%1.%2").arg(Clock::current().nowMs()).arg(uploadFileExtension(filePath));

  // The whole form is built here and sent once (an upload is a mutation: never resent by the
  // network layer, see OneShotBody).
  const QByteArray content = file->readAll();
  if (file->error() != QFileDevice::NoError) {
    throw FileOpenException();
  }
  const QByteArray boundary =
      QByteArrayLiteral("velto-") + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
  const auto part = [&boundary](const QByteArray& headers, const QByteArray& body) {
    return QByteArrayLiteral("--") + boundary + QByteArrayLiteral("\r\n") + headers + QByteArrayLiteral("\r\n") + body +
           QByteArrayLiteral("\r\n");
  };
  QByteArray form;
  form += part(QByteArrayLiteral("Content-Disposition: form-data; name=\"operations\"\r\n"),
               QJsonDocument(QJsonObject{{QStringLiteral("query"), document}, {QStringLiteral("variables"), variables}})
                   .toJson(QJsonDocument::Compact));
  form += part(
      QByteArrayLiteral("Content-Disposition: form-data; name=\"map\"\r\n"),
      QJsonDocument(QJsonObject{{QStringLiteral("0"), QJsonArray{fileVariablePath}}}).toJson(QJsonDocument::Compact));
  form += part(QByteArrayLiteral("Content-Disposition: form-data; name=\"0\"; filename=\"") + fileName.toUtf8() +
                   QByteArrayLiteral("\"\r\nContent-Type: application/octet-stream\r\n"),
               content);
  form += QByteArrayLiteral("--") + boundary + QByteArrayLiteral("--\r\n");
  auto* upload = new OneShotBody(std::move(form));

  QNetworkRequest request(uploadUrl(AppConfig::baseUrl(), servicePath));
  request.setRawHeader(QByteArrayLiteral("client-type"), QByteArrayLiteral("native"));
  request.setRawHeader(QByteArrayLiteral("apollo-require-preflight"), QByteArrayLiteral("true"));
  if (token && !token->isEmpty()) {
    request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8());
  }
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("multipart/form-data; boundary=") + boundary);
  request.setHeader(QNetworkRequest::ContentLengthHeader, upload->size());
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  // Each upload has its own request; the main endpoint's manager carries it.
  QPointer<QNetworkReply> reply = network(Endpoint::Main)->post(request, upload);
  upload->setParent(reply.data());
  const auto abort = [reply] {
    if (reply) {
      reply->abort();
    }
  };
  struct ReplyCleanup {
    QPointer<QNetworkReply> reply;
    ~ReplyCleanup() {
      if (reply) {
        reply->deleteLater();
      }
    }
  } cleanup{reply};

  QCoro::Task<> headers = executeWithTimeout(waitForReplyHeaders(reply), kTimeout, abort);
  co_await std::move(headers);
  QCoro::Task<> whole = executeWithTimeout(waitForReplyFinished(reply), kTimeout, abort);
  co_await std::move(whole);
  if (!reply) {
    throw NetworkException(NetworkException::Transport::Client, QStringLiteral("request abandoned"));
  }
  const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!statusAttribute.isValid() || isTransportError(reply->error())) {
    throw transportFailure(reply);
  }
  const int status = statusAttribute.toInt();
  const QByteArray body = reply->readAll();
  if (status == 401) {
    throw AppException(QStringLiteral("Upload failed: session expired. Please log in again."),
                       {ErrorKind::Session, QString::number(status)});
  }
  if (status != 200) {
    // The status alone: the body of a refusal is the server's (or a proxy's) text, never the user's.
    throw AppException(QStringLiteral("Upload failed: %1").arg(status), {ErrorKind::Server, QString::number(status)});
  }
  const QJsonDocument json = QJsonDocument::fromJson(body);
  if (!json.isObject()) {
    throw AppException(QStringLiteral("Upload failed: unexpected server response."),
                       {ErrorKind::Response, QString::number(status)});
  }
  const QJsonObject decoded = json.object();
  const QJsonValue errors = decoded.value(QStringLiteral("errors"));
  if (errors.isArray() && !errors.toArray().isEmpty()) {
    const QJsonValue first = errors.toArray().first();
    const QJsonValue message = first.isObject() ? first.toObject().value(QStringLiteral("message")) : QJsonValue();
    const GraphQLError error = GraphQLError::fromJson(first);
    if (!message.isUndefined() && !message.isNull()) {
      throw AppException(message.toVariant().toString(), error.classify());
    }
    throw AppException(QStringLiteral("Upload failed: server returned errors."), error.classify());
  }
  co_return decoded;
}

}  // namespace velto
