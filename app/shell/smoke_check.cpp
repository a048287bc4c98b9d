#include "shell/smoke_check.h"

#include "core/network/app_config.h"
#include "core/network/graphql_service.h"
#include "core/utils/error_handler.h"
#include "shell/main_app.h"

#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace velto {

namespace {

const QString kSmokeQueryDocument = QStringLiteral("query SmokeCheck {\n  __typename\n}");

QtMessageHandler g_smokePreviousHandler = nullptr;

struct SmokeWarnings {
  QMutex mutex;
  QStringList messages;
};

SmokeWarnings& smokeWarnings() {
  static SmokeWarnings warnings;
  return warnings;
}

std::chrono::steady_clock::time_point& smokeStartTime() {
  static std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}

// Logged messages may come from any thread (the database has one of its own).
void recordSmokeWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
    SmokeWarnings& warnings = smokeWarnings();
    const QMutexLocker lock(&warnings.mutex);
    warnings.messages.append(message);
  }
  if (g_smokePreviousHandler) {
    g_smokePreviousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

void printSmokeLine(const QString& line) {
  std::fprintf(stderr, "velto: smoke: %s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

void failSmoke(const QString& reason) {
  printSmokeLine(QStringLiteral("FAILED: ") + reason);
  QCoreApplication::exit(1);
}

// Lets the event loop run once: queued layouts, the router's first page and pending paints settle.
QCoro::Task<> smokeEventLoopTurn() {
  QTimer turn;
  turn.setSingleShot(true);
  turn.start(0);
  co_await turn;
}

// Empty when the endpoint answered the query with data; otherwise what went wrong.
QCoro::Task<QString> smokeEndpointFailure(GraphQLService* graphql, bool billing) {
  try {
    QCoro::Task<std::optional<QJsonObject>> request = graphql->query(kSmokeQueryDocument, QJsonObject(), billing);
    const std::optional<QJsonObject> data = co_await std::move(request);
    if (!data || data->value(QStringLiteral("__typename")).toString().isEmpty()) {
      co_return QStringLiteral("it answered without data");
    }
    co_return QString();
  } catch (const std::exception& error) {
    co_return ErrorHandler::formatError(error);
  }
}

}  // namespace

bool smokeCheckRequested() { return qEnvironmentVariableIsSet("VELTO_SMOKE"); }

void recordStartupWarnings() {
  smokeStartTime() = std::chrono::steady_clock::now();
  g_smokePreviousHandler = qInstallMessageHandler(recordSmokeWarning);
}

QCoro::Task<> finishSmokeCheck(QPointer<QWidget> host, QPointer<MainApp> mainApp, AppServices* services) {
  if (!host || !mainApp || !services) {
    failSmoke(QStringLiteral("start-up failed; the program shows its fatal-error view"));
    co_return;
  }
  co_await smokeEventLoopTurn();
  if (!host || !mainApp) {
    failSmoke(QStringLiteral("the window was closed during start-up"));
    co_return;
  }
  // Draws the whole window as it stands, the first screen after the splash included.
  const QImage frame = host->window()->grab().toImage();
  if (frame.isNull() || frame.width() <= 0) {
    failSmoke(QStringLiteral("the first screen could not be drawn"));
    co_return;
  }
  const double firstScreenMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - smokeStartTime()).count();

  GraphQLService* graphql = &services->instanceProvider().graphQLService;
  const QString mainFailure = co_await smokeEndpointFailure(graphql, false);
  if (!mainFailure.isEmpty()) {
    failSmoke(QStringLiteral("the main endpoint %1 did not answer: %2").arg(AppConfig::baseUrl(), mainFailure));
    co_return;
  }
  const QString billingFailure = co_await smokeEndpointFailure(graphql, true);
  if (!billingFailure.isEmpty()) {
    failSmoke(
        QStringLiteral("the billing endpoint %1 did not answer: %2").arg(AppConfig::billingUrl(), billingFailure));
    co_return;
  }
  // What the first screen does once shown (the session check, its first requests) has had the time
  // of both round trips; whatever it logged counts too.
  co_await smokeEventLoopTurn();
  QStringList warnings;
  {
    SmokeWarnings& recorded = smokeWarnings();
    const QMutexLocker lock(&recorded.mutex);
    warnings = recorded.messages;
  }
  if (!warnings.isEmpty()) {
    failSmoke(QStringLiteral("%1 warning(s) logged on a healthy start:\n  %2")
                  .arg(warnings.size())
                  .arg(warnings.join(QStringLiteral("\n  "))));
    co_return;
  }
  printSmokeLine(QStringLiteral("first screen drawn %1 ms after the application started (%2x%3); %4 and %5 answered")
                     .arg(firstScreenMs, 0, 'f', 0)
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(AppConfig::baseUrl(), AppConfig::billingUrl()));
  if (host) {
    // Closed as a user closes it: the program ends normally, with 0.
    host->window()->close();
  }
}

}  // namespace velto
