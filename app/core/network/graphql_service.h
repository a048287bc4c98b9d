#pragma once

#include "core/utils/await_guard.h"
#include "core/utils/graphql_exceptions.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace velto {

class StorageService;
namespace detail {
struct GraphQLRequestState;
}

// The application's one GraphQL client: queries and mutations against the main API endpoint or the
// billing endpoint, multipart uploads, token refresh and session expiry, and the mapping of every
// failure to one sentence fit for the user.
//
// Every request is a POST of {"query", "variables", "operationName"} with the headers
// "client-type: native", "apollo-require-preflight: true" and, when a token is stored,
// "Authorization: Bearer <token>". Each endpoint has one long-lived QNetworkAccessManager. Every
// query and mutation is bounded by 30 s on the current Clock.
//
// Failures reach the caller as AppException with one of the fixed sentences, or the server's first
// GraphQL error message; failures other than network failures are reported to telemetry first.
class GraphQLService : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kTimeout{30000};
  static inline const QString kTimeoutMessage =
      QStringLiteral("Connection timed out. Please check your internet connection.");
  static inline const QString kNetworkMessage = QStringLiteral("Network error. Please check your internet connection.");
  static inline const QString kConnectionFailedMessage =
      QStringLiteral("Connection failed. Please check your internet connection.");
  static inline const QString kSessionExpiredMessage = QStringLiteral("Session expired. Please log in again.");
  static inline const QString kUnknownMessage = QStringLiteral("An unknown error occurred. Please try again.");
  static inline const QString kInvalidResponseMessage =
      QStringLiteral("Server returned an invalid response (502/404). Please try again later.");
  static inline const QString kConnectionErrorMessage = QStringLiteral("Connection error. Please try again later.");
  static inline const QString kServerUnreachableMessage = QStringLiteral("Server unreachable. Please try again later.");
  static inline const QString kRefreshDocument = QStringLiteral(
      "mutation RefreshAccessToken($input: RefreshAccessTokenInput) {\n"
      "  refreshAccessToken(input: $input) {\n"
      "    accessToken\n"
      "    refreshToken\n"
      "  }\n"
      "}");

  using SessionExpiredCallback = std::function<QCoro::Task<>()>;

  explicit GraphQLService(StorageService& storage, QObject* parent = nullptr);
  ~GraphQLService() override;

  // Sends a query; gives the response's data map, or none when the server returned no data.
  QCoro::Task<std::optional<QJsonObject>> query(QString document, QJsonObject variables = QJsonObject(),
                                                bool useBillingUrl = false);
  // Sends a mutation; same result and failures as query().
  QCoro::Task<std::optional<QJsonObject>> mutate(QString document, QJsonObject variables = QJsonObject(),
                                                 bool useBillingUrl = false);

  // After log-in: stores the access token with the given refresh token (or keeps the stored one)
  // and re-arms session expiry. Without an access token (sign-out): clears the stored session.
  QCoro::Task<> setToken(std::optional<QString> accessToken, std::optional<QString> refreshToken = std::nullopt);

  // Sends one mutation with one file as a GraphQL multipart request to a service path of the API
  // host ("user-service/", "product-service/"). `fileVariablePath` says where the file goes in the
  // variables ("variables.file", "variables.input.file"). Gives the decoded response body.
  QCoro::Task<QJsonObject> uploadMultipart(QString filePath, QString mimeType, QString document, QString servicePath,
                                           QString fileVariablePath, QJsonObject variables);

  // Run once per expired session (the first unauthorized answer that no refresh can mend).
  void setOnSessionExpired(SessionExpiredCallback callback) { m_onSessionExpired = std::move(callback); }
  bool isSessionExpired() const { return m_sessionExpired; }
  // How many times the clients were rebuilt after a change of the tokens.
  int clientGeneration() const { return m_clientGeneration; }
  bool hasBillingClient() const { return m_billingNetwork != nullptr; }

  // The operation name of a document ("Unknown" for anonymous operations and subscriptions).
  static QString extractOperationName(const QString& document);
  // The user text for a failed GraphQL operation.
  static QString extractErrorMessage(const OperationException& failure);
  // Maps a failed query or mutation to what the caller receives, reporting it to telemetry unless it
  // is a network failure.
  static std::exception_ptr mapRequestError(const std::exception_ptr& failure, const QString& document,
                                            const QString& stackTrace);
  // The same for an upload (reported with the whole document as the operation).
  static std::exception_ptr mapUploadError(const std::exception_ptr& failure, const QString& document,
                                           const QString& stackTrace);
  // The extension of an uploaded file's name: the local file name's own extension when it is 1 to 8
  // ASCII letters or digits (lower-cased), else "jpeg". Folder names never count.
  static QString uploadFileExtension(const QString& filePath);
  // Scheme, host and port of `baseUrl` with the path "/" + `servicePath` (one leading "/" removed).
  static QUrl uploadUrl(const QString& baseUrl, const QString& servicePath);
  // Reads an HTTP answer of a GraphQL endpoint: gives the parsed response or throws the link failure
  // (ResponseFormatException for a body that is not a JSON object, ServerException for an
  // unsuccessful status or a response with neither data nor errors).
  static GraphQLResponse interpretResponse(int statusCode, const QByteArray& body);

 Q_SIGNALS:
  // The clients were rebuilt after a change of the tokens.
  void clientsUpdated();

 private:
  enum class Endpoint { Main, Billing };
  class PendingRefresh;

  QNetworkAccessManager* network(Endpoint endpoint);
  QNetworkRequest baseRequest(const QUrl& url) const;
  QCoro::Task<std::optional<QJsonObject>> execute(QString document, QJsonObject variables, bool useBillingUrl,
                                                  bool resendable);
  QCoro::Task<std::optional<QJsonObject>> runChain(QString document, QJsonObject variables, Endpoint endpoint,
                                                   std::shared_ptr<detail::GraphQLRequestState> state);
  QCoro::Task<GraphQLResponse> sendWithAuth(QString document, QJsonObject variables, Endpoint endpoint,
                                            std::shared_ptr<detail::GraphQLRequestState> state);
  QCoro::Task<bool> refreshToken();
  QCoro::Task<bool> performRefresh();
  QCoro::Task<> handleUnauthorized();
  QCoro::Task<QJsonObject> sendUpload(QString filePath, QString document, QString servicePath, QString fileVariablePath,
                                      QJsonObject variables, std::optional<QString> token);
  void notifyUpdate();

  StorageService& m_storage;
  std::unique_ptr<QNetworkAccessManager> m_mainNetwork;
  std::unique_ptr<QNetworkAccessManager> m_billingNetwork;
  SessionExpiredCallback m_onSessionExpired;
  bool m_refreshInProgress = false;
  std::shared_ptr<PendingRefresh> m_pendingRefresh;
  bool m_sessionExpired = false;
  int m_clientGeneration = 0;
  // Renewed as the client is torn down, before its connections close: requests still pending then
  // end without resuming their callers.
  AwaitScope m_awaits;
};

}  // namespace velto
