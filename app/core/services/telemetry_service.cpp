#include "core/services/telemetry_service.h"

#include "core/logging/log_categories.h"
#include "core/network/app_config.h"
#include "core/network/deployment_settings.h"
#include "core/network/execute_with_timeout.h"
#include "core/services/telemetry_otlp_trace.pb.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "core/utils/redact.h"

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

QCoro::Task<> waitForReply(QPointer<QNetworkReply> reply) {
  if (reply && !reply->isFinished()) {
    co_await qCoro(reply.data(), &QNetworkReply::finished);
  }
}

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

void TelemetryService::setInstance(TelemetryService* service) { g_telemetryOverride = service; }

void TelemetryService::initialize() {
  initialize(Options{QUrl(AppConfig::telemetryUrl()), DeploymentSettings::current().telemetryIngestionKey});
}

void TelemetryService::initialize(const Options& options) {
  if (m_initialized) {
    return;
  }
  try {
    if (!options.endpoint.isValid() || options.endpoint.scheme().isEmpty()) {
      throw std::invalid_argument("the trace endpoint is not a valid address");
    }
    m_options = options;
    m_network = std::make_unique<QNetworkAccessManager>();
    m_timer = Clock::current().createTimer(this);
    connect(m_timer.get(), &ClockTimer::timeout, this,
            [this] { detach(exportNow(), QStringLiteral("telemetry_export")); });
    m_timer->start(kExportInterval, false);
    m_initialized = true;
  } catch (const std::exception& error) {
    qCWarning(lcTelemetry) << "telemetry is switched off:" << error.what();
    m_network.reset();
    m_timer.reset();
  }
}

QString TelemetryService::redactSecrets(QString text) { return velto::redactSecrets(std::move(text)); }

QString TelemetryService::redact(const QString& text) const {
  QString result = redactSecrets(text);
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
  for (int i = 1; i < count && symbols; ++i) {
    lines << QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i]));
  }
  std::free(symbols);
  return lines.join(QLatin1Char('\n'));
#else
  return QString();
#endif
}

void TelemetryService::reportError(const std::exception_ptr& error, const QString& stackTrace, const QString& context) {
  if (!m_initialized) {
    return;
  }
  reportError(ErrorHandler::typeName(error), ErrorHandler::describe(error), stackTrace, context);
}

void TelemetryService::reportError(const std::exception& error, const QString& stackTrace, const QString& context) {
  if (!m_initialized) {
    return;
  }
  reportError(ErrorHandler::typeName(error), ErrorHandler::describe(error), stackTrace, context);
}

void TelemetryService::reportError(const QString& errorType, const QString& message, const QString& stackTrace,
                                   const QString& context) {
  if (!m_initialized) {
    return;
  }
  try {
    const QString text = redact(message);
    auto span = std::make_unique<otlp::Span>();
    span->set_name((context.isEmpty() ? QStringLiteral("unhandled_error") : context).toStdString());
    addString(span->mutable_attributes(), QStringLiteral("error.type"), errorType);
    addString(span->mutable_attributes(), QStringLiteral("error.message"), text);
    if (!context.isEmpty()) {
      addString(span->mutable_attributes(), QStringLiteral("error.context"), context);
    }
    addException(span.get(), errorType, text, redact(stackTrace));
    enqueue(std::move(span));
  } catch (const std::exception& error) {
    qCWarning(lcTelemetry) << "could not record a report:" << error.what();
  }
}

void TelemetryService::reportGraphQLError(const QString& operationName, const QString& message,
                                          const QString& stackTrace) {
  if (!m_initialized) {
    return;
  }
  try {
    const QString text = redact(message);
    auto span = std::make_unique<otlp::Span>();
    span->set_name("graphql_error");
    addString(span->mutable_attributes(), QStringLiteral("graphql.operation"), redact(operationName));
    addString(span->mutable_attributes(), QStringLiteral("error.message"), text);
    addException(span.get(), QStringLiteral("Exception"), text, redact(stackTrace));
    enqueue(std::move(span));
  } catch (const std::exception& error) {
    qCWarning(lcTelemetry) << "could not record a report:" << error.what();
  }
}

void TelemetryService::enqueue(std::unique_ptr<otlp::Span> span) {
  if (static_cast<int>(m_queue.size()) >= kMaxQueuedSpans) {
    qCWarning(lcTelemetry) << "span queue is full; dropping a span";
    return;
  }
  const quint64 now = nowUnixNano();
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

QCoro::Task<int> TelemetryService::postOnce(QByteArray body) {
  QNetworkRequest request(m_options.endpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-protobuf"));
  if (!m_options.ingestionKey.isEmpty()) {
    request.setRawHeader(QByteArrayLiteral("authorization"), m_options.ingestionKey.toUtf8());
  }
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
    QCoro::Task<> wait = executeWithTimeout(waitForReply(reply), kAttemptTimeout, std::move(abort));
    co_await std::move(wait);
    if (reply) {
      status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
  } catch (const TimeoutException&) {
    status = -1;
  }
  if (reply) {
    reply->deleteLater();
  }
  co_return status;
}

QCoro::Task<> TelemetryService::exportNow() {
  QPointer self(this);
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
  while (!m_queue.empty() && count < kMaxExportBatch) {
    scopeSpans->mutable_spans()->AddAllocated(m_queue.front().release());
    m_queue.pop_front();
    ++count;
  }
  const std::string bytes = request.SerializeAsString();
  const QByteArray body(bytes.data(), static_cast<qsizetype>(bytes.size()));

  bool delivered = false;
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const int status = co_await postOnce(body);
    if (!self) {
      co_return;
    }
    if (status == 200) {
      delivered = true;
      break;
    }
    const bool retryable = status == 429 || status == 502 || status == 503 || status == 504;
    if (!retryable) {
      qCWarning(lcTelemetry) << "trace export failed with status" << status << "; dropping" << count << "spans";
      break;
    }
    if (attempt == kMaxAttempts) {
      qCWarning(lcTelemetry) << "trace export gave up" << count << "spans after" << kMaxAttempts << "attempts";
      break;
    }
    const auto backoff = kInitialBackoff * (1 << (attempt - 1));
    const auto jitter = std::chrono::milliseconds(QRandomGenerator::global()->bounded(qint64(backoff.count()) + 1));
    co_await Clock::current().sleep(backoff + jitter);
    if (!self) {
      co_return;
    }
  }
  m_exporting = false;
  Q_EMIT batchFinished(count, delivered);
}

}  // namespace velto
