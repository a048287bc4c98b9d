#pragma once

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include "core/utils/await_guard.h"

#include <chrono>
#include <deque>
#include <exception>
#include <memory>

namespace velto {

class ClockTimer;
namespace otlp {
class Span;
}

// Sends failures, and only failures, to the trace collector as OTLP/HTTP spans (protobuf). Each
// report is one span that starts and ends at once; spans are queued (at most 2048) and exported
// every 5 s, at most 512 per request. Process-wide: created on first access, set up once at
// start-up. Nothing here ever throws to the caller.
//
// A span tells the failure's type, kind and code, never its message text; the stack trace passes
// through redactSecrets().
class TelemetryService : public QObject {
  Q_OBJECT
 public:
  static inline const QString kServiceName = QStringLiteral("velto business desktop app");
  static inline const QString kEnvironment = QStringLiteral("prod");
  static constexpr int kMaxQueuedSpans = 2048;
  static constexpr int kMaxExportBatch = 512;
  static constexpr std::chrono::milliseconds kExportInterval{5000};
  static constexpr std::chrono::milliseconds kAttemptTimeout{10000};
  static constexpr std::chrono::milliseconds kInitialBackoff{200};
  static constexpr int kMaxAttempts = 3;

  struct Options {
    QUrl endpoint;         // the collector's ".../v1/traces" address
    QString ingestionKey;  // sent as the "authorization" header; left out when empty
  };

  explicit TelemetryService(QObject* parent = nullptr);
  ~TelemetryService() override;

  // The process-wide instance. Tests may put their own in its place (nullptr restores it).
  static TelemetryService& instance();
  static void setInstance(TelemetryService* service);

  // Sets up the exporter with AppConfig::telemetryUrl() and the deployment's ingestion key.
  void initialize();
  void initialize(const Options& options);
  bool isInitialized() const { return m_initialized; }

  // What a report tells of a failure: its kind ("graphql", "http", "network", "timeout", "platform",
  // "app", "other") and its code (the GraphQL errors' codes, the HTTP status, the platform's code),
  // never its message text.
  struct ErrorFacts {
    QString kind;
    QString code;
  };
  static ErrorFacts factsOf(const std::exception& error);
  static ErrorFacts factsOf(const std::exception_ptr& error);

  // One span named after `context` ("unhandled_error" without one) with "error.type", "error.kind",
  // "error.code" (when there is one) and, with a context, "error.context"; error status; one
  // exception event. No message text of the failure is sent.
  void reportError(const std::exception_ptr& error, const QString& stackTrace = QString(),
                   const QString& context = QString());
  void reportError(const std::exception& error, const QString& stackTrace = QString(),
                   const QString& context = QString());
  // The same for a failure that is not at hand (only known to have happened).
  void reportUnknownError(const QString& stackTrace, const QString& context = QString());
  // One span "graphql_error" with "graphql.operation" and the failure's type, kind and code.
  void reportGraphQLError(const QString& operationName, const std::exception_ptr& error, const QString& stackTrace);

  // The calling thread's stack, one frame a line (empty where the platform offers none).
  static QString currentStackTrace();
  // Replaces bearer tokens, token-like strings and credential fields by "[redacted]".
  static QString redactSecrets(QString text);

  int queuedSpanCount() const { return static_cast<int>(m_queue.size()); }
  // Exports the oldest queued spans now, as the 5-second timer does.
  QCoro::Task<> exportNow();

 Q_SIGNALS:
  // After each export of a batch: how many spans and whether the collector took them.
  void batchFinished(int spanCount, bool delivered);

 private:
  void report(const QString& name, const QString& errorType, const ErrorFacts& facts, const QString& stackTrace,
              const QString& context, const QString& operationName);
  void enqueue(std::unique_ptr<otlp::Span> span);
  QCoro::Task<int> postOnce(QByteArray body);
  QString redact(const QString& text) const;

  bool m_initialized = false;
  bool m_exporting = false;
  Options m_options;
  std::unique_ptr<QNetworkAccessManager> m_network;
  std::unique_ptr<ClockTimer> m_timer;
  std::deque<std::unique_ptr<otlp::Span>> m_queue;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
