/*
 * Turns errors into OTLP trace spans and posts them in batches to the configured endpoint. Each
 * report method reduces its error to a kind and a code, and report builds a span from them that
 * enqueue stamps with ids and times and puts in a bounded queue. A timer started by initialize
 * calls exportNow, which takes a batch off the queue, serializes it and sends it through postOnce,
 * with retries for some statuses. Until initialize has succeeded, reports are dropped and exports
 * do nothing. The coroutine exportNow checks its guard after each await, because the service may
 * be gone by then.
 */
#include "core/services/telemetry_service.h"

#include "core/logging/log_categories.h"
#include "core/network/app_config.h"
#include "core/network/deployment_settings.h"
#include "core/network/execute_with_timeout.h"
#include "core/network/reply_wait.h"
#include "core/services/telemetry_otlp_trace.pb.h"
#include "core/utils/app_exception.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "core/utils/graphql_exceptions.h"
#include "core/utils/redact.h"
#include "engine/messenger.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define VELTO_HAS_EXECINFO 1
#endif

#include <cstdlib>

namespace velto {

namespace {
TelemetryService* g_telemetryOverride = nullptr;

void setString(otlp::KeyValue* kv, const QString& key, const QString& value) {
  kv->set_key(key.toStdString());
  kv->mutable_value()->set_string_value(value.toStdString());
}

void addString(google::protobuf::RepeatedPtrField<otlp::KeyValue>* list, const QString& key, const QString& value) {
  setString(list->Add(), key, value);
}

// Marks `span` failed with `message` and records the exception event trace viewers show for it.
void addException(otlp::Span* span, const QString& type, const QString& message, const QString& stackTrace) {
  span->mutable_status()->set_code(otlp::Status::STATUS_CODE_ERROR);
  span->mutable_status()->set_message(message.toStdString());
  otlp::Span::Event* event = span->add_events();
  event->set_name("exception");
  addString(event->mutable_attributes(), QStringLiteral("exception.type"), type);
  addString(event->mutable_attributes(), QStringLiteral("exception.message"), message);
  addString(event->mutable_attributes(), QStringLiteral("exception.stacktrace"), stackTrace);
  otlp::KeyValue* escaped = event->add_attributes();
  escaped->set_key("exception.escaped");
  escaped->mutable_value()->set_bool_value(true);
}

// The count must be above zero: an empty string has no non-zero byte, so the loop would not end.
std::string randomBytes(int count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  do {
    for (auto& byte : bytes) {
      byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    // An all-zero id is invalid in OTLP.
  } while (bytes.find_first_not_of('\0') == std::string::npos);
  return bytes;
}

// A code as the failure carries it, when it is a plain token; anything else (a sentence, a value)
// is reported as "other".
QString telemetryCode(const QString& code) {
  // A token such as NOT_FOUND passes unchanged. Text with a space in it, an empty code or one
  // longer than 64 characters becomes "other", which keeps free text out of the report.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
  return plain.match(code).hasMatch() ? code : QStringLiteral("other");
}

// Gives the kind and code of a transport failure: a server answer with status 503 becomes "http"
// and "503". A link failure of no known type, or a transport value outside the switch, ends as
// "link" without a code.
TelemetryService::ErrorFacts telemetryLinkFacts(const LinkException& link) {
  if (const auto* network = dynamic_cast<const NetworkException*>(&link)) {
    switch (network->transport()) {
      case NetworkException::Transport::Socket:
        return {QStringLiteral("network"), QStringLiteral("socket")};
      case NetworkException::Transport::Handshake:
        return {QStringLiteral("network"), QStringLiteral("handshake")};
      case NetworkException::Transport::Client:
        return {QStringLiteral("network"), QStringLiteral("client")};
      case NetworkException::Transport::ConnectionClosed:
        return {QStringLiteral("network"), QStringLiteral("connection_closed")};
    }
  }
  if (const auto* server = dynamic_cast<const ServerException*>(&link)) {
    return {QStringLiteral("http"), QString::number(server->statusCode())};
  }
  if (const auto* format = dynamic_cast<const ResponseFormatException*>(&link)) {
    return {QStringLiteral("response_format"), QString::number(format->statusCode())};
  }
  return {QStringLiteral("link"), QString()};
}

// The clock counts milliseconds and OTLP wants nanoseconds: 1,700,000,000,000 ms becomes 1.7e18,
// well within 64 unsigned bits.
quint64 nowUnixNano() { return static_cast<quint64>(Clock::current().nowMs()) * 1000000ULL; }
}  // namespace

TelemetryService::TelemetryService(QObject* parent) : QObject(parent) {}

TelemetryService::~TelemetryService() = default;

TelemetryService& TelemetryService::instance() {
  if (g_telemetryOverride) {
    return *g_telemetryOverride;
  }
  static TelemetryService* service = new TelemetryService();  // lives until the process ends
  return *service;
}

// The caller keeps ownership of the service and must keep it alive while it is set; null brings
// back the process-wide one.
void TelemetryService::setInstance(TelemetryService* service) { g_telemetryOverride = service; }

void TelemetryService::initialize() {
  initialize(Options{QUrl(AppConfig::telemetryUrl()), DeploymentSettings::current().telemetryIngestionKey});
}

void TelemetryService::initialize(const Options& options) {
  // The first successful call decides the options; later calls change nothing. After a failed call
  // another attempt is possible.
  if (m_initialized) {
    return;
  }
  try {
    // The scheme is checked separately because QUrl accepts a relative address such as
    // "collector/traces" as valid, and nothing could be posted to that.
    if (!options.endpoint.isValid() || options.endpoint.scheme().isEmpty()) {
      throw std::invalid_argument("the trace endpoint is not a valid address");
    }
    m_options = options;
    m_network = std::make_unique<QNetworkAccessManager>();
    m_timer = Clock::current().createTimer(this);
    connect(m_timer.get(), &ClockTimer::timeout, this,
            [this] { detach(exportNow(), QStringLiteral("telemetry_export")); });
    m_timer->start(kExportInterval, false);
    // Set last, so that a throw in any step above leaves the service off, and the handler below
    // drops what had been created.
    m_initialized = true;
  } catch (const std::exception& error) {
    qCWarning(lcTelemetry) << "telemetry is switched off:" << error.what();
    m_network.reset();
    m_timer.reset();
  }
}

// The velto:: prefix is needed: without it the name would find this method, which would then call
// itself without end.
QString TelemetryService::redactSecrets(QString text) { return velto::redactSecrets(std::move(text)); }

QString TelemetryService::redact(const QString& text) const {
  QString result = redactSecrets(text);
  // The general patterns need not recognise this deployment's key, so it is replaced by its exact
  // text. An empty key is passed over, because QString::replace with an empty search text would
  // insert the marker between all characters.
  if (!m_options.ingestionKey.isEmpty()) {
    result.replace(m_options.ingestionKey, QStringLiteral("[redacted]"));
  }
  return result;
}

QString TelemetryService::currentStackTrace() {
#ifdef VELTO_HAS_EXECINFO
  void* frames[64];
  const int count = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, count);
  QStringList lines;
  // Frame 0 is this method itself and is left out; numbering still begins at #0 with its caller.
  // When backtrace_symbols returns null the loop does not run and the trace is empty.
  for (int i = 1; i < count && symbols; ++i) {
    lines << QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i]));
  }
  // backtrace_symbols allocates one block for the array and its strings, so a single free releases
  // both; the strings must not be freed one by one.
  std::free(symbols);
  return lines.join(QLatin1Char('\n'));
#else
  return QString();
#endif
}

// Classifies by type and takes the first match. An operation failure is looked into before
// anything else, since it can carry the server's GraphQL errors or the link failure beneath it,
// and the GraphQL errors win when both are there. No message text goes into the result.
TelemetryService::ErrorFacts TelemetryService::factsOf(const std::exception& error) {
  if (const auto* operation = dynamic_cast<const OperationException*>(&error)) {
    if (!operation->graphqlErrors().isEmpty()) {
      QStringList codes;
      for (const GraphQLError& graphqlError : operation->graphqlErrors()) {
        const QJsonValue code = graphqlError.extensions.value(QStringLiteral("code"));
        const QString reported = code.isString() ? telemetryCode(code.toString()) : QStringLiteral("none");
        // Each code is listed once, in the order first seen: errors with the codes NOT_FOUND, no
        // code and NOT_FOUND again give "NOT_FOUND,none".
        if (!codes.contains(reported)) {
          codes << reported;
        }
      }
      return {QStringLiteral("graphql"), codes.join(QLatin1Char(','))};
    }
    if (operation->linkException()) {
      return telemetryLinkFacts(*operation->linkException());
    }
    return {QStringLiteral("graphql"), QString()};
  }
  if (const auto* link = dynamic_cast<const LinkException*>(&error)) {
    return telemetryLinkFacts(*link);
  }
  if (const auto* channel = dynamic_cast<const engine::ChannelError*>(&error)) {
    return {QStringLiteral("platform"), telemetryCode(channel->code())};
  }
  if (dynamic_cast<const AppException*>(&error)) {
    return {QStringLiteral("app"), QString()};
  }
  if (dynamic_cast<const TimeoutException*>(&error)) {
    return {QStringLiteral("timeout"), QString()};
  }
  return {QStringLiteral("other"), QString()};
}

TelemetryService::ErrorFacts TelemetryService::factsOf(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is undefined behaviour, so it is answered before the try
  // block.
  if (!error) {
    return {QStringLiteral("other"), QString()};
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return factsOf(failure);
  } catch (...) {
    return {QStringLiteral("other"), QString()};
  }
}

// The context serves twice, as the span's name and as its error.context attribute; when it is
// empty the span is named "unhandled_error" and the attribute is left out.
void TelemetryService::reportError(const std::exception_ptr& error, const QString& stackTrace, const QString& context) {
  if (!m_initialized) {
    return;
  }
  report(context.isEmpty() ? QStringLiteral("unhandled_error") : context, ErrorHandler::typeName(error), factsOf(error),
         stackTrace, context, QString());
}

void TelemetryService::reportError(const std::exception& error, const QString& stackTrace, const QString& context) {
  if (!m_initialized) {
    return;
  }
  report(context.isEmpty() ? QStringLiteral("unhandled_error") : context, ErrorHandler::typeName(error), factsOf(error),
         stackTrace, context, QString());
}

// For failures with no exception object to inspect: type and kind are fixed, and the stack trace
// and context are all that tells one report from another.
void TelemetryService::reportUnknownError(const QString& stackTrace, const QString& context) {
  if (!m_initialized) {
    return;
  }
  report(context.isEmpty() ? QStringLiteral("unhandled_error") : context, QStringLiteral("unknown"),
         {QStringLiteral("other"), QString()}, stackTrace, context, QString());
}

void TelemetryService::reportGraphQLError(const QString& operationName, const std::exception_ptr& error,
                                          const QString& stackTrace) {
  if (!m_initialized) {
    return;
  }
  report(QStringLiteral("graphql_error"), ErrorHandler::typeName(error), factsOf(error), stackTrace, QString(),
         operationName);
}

void TelemetryService::report(const QString& name, const QString& errorType, const ErrorFacts& facts,
                              const QString& stackTrace, const QString& context, const QString& operationName) {
  try {
    // Kind and code only: a failure's text can hold what the server echoed (a phone number, an
    // entered value), so no message text leaves the terminal.
    const QString summary = facts.code.isEmpty() ? facts.kind : facts.kind + QLatin1Char(' ') + facts.code;
    auto span = std::make_unique<otlp::Span>();
    span->set_name(name.toStdString());
    if (!operationName.isEmpty()) {
      // The operation as this program names it: its own text, never a variable's value.
      addString(span->mutable_attributes(), QStringLiteral("graphql.operation"), operationName);
    }
    addString(span->mutable_attributes(), QStringLiteral("error.type"), errorType);
    addString(span->mutable_attributes(), QStringLiteral("error.kind"), facts.kind);
    if (!facts.code.isEmpty()) {
      addString(span->mutable_attributes(), QStringLiteral("error.code"), facts.code);
    }
    if (!context.isEmpty()) {
      addString(span->mutable_attributes(), QStringLiteral("error.context"), context);
    }
    // The stack trace is free text from the caller, so it passes through redact before it enters
    // the span.
    addException(span.get(), errorType, summary, redact(stackTrace));
    enqueue(std::move(span));
  } catch (const std::exception& error) {
    qCWarning(lcTelemetry) << "could not record a report:" << error.what();
  }
}

void TelemetryService::enqueue(std::unique_ptr<otlp::Span> span) {
  // When the queue is full the new span is dropped and the older ones stay, which bounds memory
  // while exports fail or lag behind.
  if (static_cast<int>(m_queue.size()) >= kMaxQueuedSpans) {
    qCWarning(lcTelemetry) << "span queue is full; dropping a span";
    return;
  }
  // One reading serves start, end and events: a report marks a moment, so its span has no
  // duration, and its exception event falls exactly on it.
  const quint64 now = nowUnixNano();
  // OTLP fixes the sizes at 16 bytes for a trace id and 8 for a span id. Each span gets a trace of
  // its own and no parent, so reports are not linked to each other.
  span->set_trace_id(randomBytes(16));
  span->set_span_id(randomBytes(8));
  span->set_kind(otlp::Span::SPAN_KIND_INTERNAL);
  span->set_start_time_unix_nano(now);
  span->set_end_time_unix_nano(now);
  for (auto& event : *span->mutable_events()) {
    event.set_time_unix_nano(now);
  }
  m_queue.push_back(std::move(span));
}

// Makes one attempt and returns the HTTP status. The result is -1 after a time-out or when the
// reply object has disappeared, and 0 when the request ended without any HTTP answer.
QCoro::Task<int> TelemetryService::postOnce(QByteArray body) {
  QNetworkRequest request(m_options.endpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-protobuf"));
  if (!m_options.ingestionKey.isEmpty()) {
    request.setRawHeader(QByteArrayLiteral("authorization"), m_options.ingestionKey.toUtf8());
  }
  // A QPointer, because the reply can be destroyed during the wait; it then reads as null and the
  // checks below skip it.
  QPointer<QNetworkReply> reply = m_network->post(request, body);
  int status = -1;
  try {
    // The abort callback is a named local, never a lambda temporary of the co_await expression
    // (docs/coroutines.md).
    std::function<void()> abort = [reply] {
      if (reply) {
        reply->abort();
      }
    };
    QCoro::Task<> wait = executeWithTimeout(waitForReplyFinished(reply), kAttemptTimeout, std::move(abort));
    co_await std::move(wait);
    if (reply) {
      // Without an HTTP answer, as when the connection is refused, the attribute is an invalid
      // QVariant and toInt gives 0.
      status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
  } catch (const TimeoutException&) {
    status = -1;
  }
  if (reply) {
    // The reply has to be released by whoever posted the request. Deletion waits for the event
    // loop, since this code may be resumed from one of the reply's own signals.
    reply->deleteLater();
  }
  co_return status;
}

QCoro::Task<> TelemetryService::exportNow() {
  const AwaitGuard guard = m_awaits.guard();
  // One export runs at a time: a timer tick that falls into a slow export returns here, and its
  // spans wait for a later one.
  if (!m_initialized || m_exporting || m_queue.empty()) {
    co_return;
  }
  m_exporting = true;
  otlp::ExportTraceServiceRequest request;
  otlp::ResourceSpans* resourceSpans = request.add_resource_spans();
  addString(resourceSpans->mutable_resource()->mutable_attributes(), QStringLiteral("service.name"), kServiceName);
  addString(resourceSpans->mutable_resource()->mutable_attributes(), QStringLiteral("deployment.environment"),
            kEnvironment);
  otlp::ScopeSpans* scopeSpans = resourceSpans->add_scope_spans();
  scopeSpans->mutable_scope()->set_name(kServiceName.toStdString());
  int count = 0;
  // Spans leave the queue before they are sent and are not put back, so a batch that fails is
  // lost. What exceeds the batch limit stays queued for a later export.
  while (!m_queue.empty() && count < kMaxExportBatch) {
    // AddAllocated takes over the released pointer, so the message now owns the span; the queue
    // entry left behind is null and must be popped at once.
    scopeSpans->mutable_spans()->AddAllocated(m_queue.front().release());
    m_queue.pop_front();
    ++count;
  }
  // Serialized once, so that each attempt sends the same bytes with the same span ids.
  const std::string bytes = request.SerializeAsString();
  const QByteArray body(bytes.data(), static_cast<qsizetype>(bytes.size()));

  bool delivered = false;
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const int status = co_await postOnce(body);
    if (!guard) {
      co_return;
    }
    // Exactly 200 counts as delivered; another 2xx status is handled as a failure below.
    if (status == 200) {
      delivered = true;
      break;
    }
    // These statuses stand for a busy or briefly unavailable server. Any other, including the 0
    // and -1 of postOnce, ends the export after this attempt.
    const bool retryable = status == 429 || status == 502 || status == 503 || status == 504;
    if (!retryable) {
      qCWarning(lcTelemetry) << "trace export failed with status" << status << "; dropping" << count << "spans";
      break;
    }
    if (attempt == kMaxAttempts) {
      qCWarning(lcTelemetry) << "trace export gave up" << count << "spans after" << kMaxAttempts << "attempts";
      break;
    }
    // Doubles with each attempt: one, two, then four times kInitialBackoff after attempts 1, 2 and
    // 3.
    const auto backoff = kInitialBackoff * (1 << (attempt - 1));
    // The upper bound of bounded is exclusive, hence the + 1: the jitter runs from 0 to the full
    // backoff, and the whole wait from one to two backoffs. Terminals that failed together thus do
    // not all retry at the same moment.
    const auto jitter = std::chrono::milliseconds(QRandomGenerator::global()->bounded(qint64(backoff.count()) + 1));
    co_await Clock::current().sleep(backoff + jitter);
    if (!guard) {
      co_return;
    }
  }
  // Cleared before the signal, so that a slot may start the next export directly.
  m_exporting = false;
  // Also emitted for a dropped batch, with delivered false; count is the number of spans taken
  // from the queue.
  Q_EMIT batchFinished(count, delivered);
}

}  // namespace velto
