#include "blocs/export_bloc/export_bloc.h"

#include "core/network/graphql_service.h"
#include "core/services/telemetry_service.h"
#include "core/utils/app_exception.h"
#include "core/utils/error_handler.h"

#include <QPointer>

namespace velto {

QJsonObject exportReportInput(const StartExport& request, const QString& idempotencyKey) {
  QJsonObject input;
  const auto put = [&input](const char* key, const std::optional<QString>& value) {
    if (value && !value->isEmpty()) {
      input.insert(QLatin1String(key), *value);
    }
  };
  put("adjustmentType", request.adjustmentType);
  input.insert(QStringLiteral("branchId"), request.branchId);
  put("dateFrom", request.dateFrom);
  put("dateTo", request.dateTo);
  put("email", request.email);
  put("fiscalYear", request.fiscalYear);
  put("idempotencyKey", idempotencyKey);
  input.insert(QStringLiteral("reportType"), exportReportTypeWire(request.reportType));
  return input;
}

const QString ExportBloc::kExportReportDocument = QStringLiteral(R"(mutation ExportReport($input: ExportReportInput!) {
  exportReport(input: $input)
})");

ExportBloc::ExportBloc(GraphQLService& graphql, QObject* parent) : Bloc(ExportInitial{}, parent), m_graphql(graphql) {
  on<StartExport>(&ExportBloc::onStartExport);
}

QCoro::Task<> ExportBloc::onStartExport(StartExport event) {
  const AwaitGuard guard = m_awaits.guard();
  // The label names the file, not the request: it is left out of what the key is kept for.
  StartExport content = event;
  content.fileName.clear();
  const QString key = m_key.keyFor(content);
  std::exception_ptr failure;
  bool refused = false;
  try {
    QCoro::Task<std::optional<QJsonObject>> request = m_graphql.mutate(
        kExportReportDocument, QJsonObject{{QStringLiteral("input"), exportReportInput(event, key)}}, true);
    const std::optional<QJsonObject> data = co_await std::move(request);
    // The server answers false when it will not make the report: nothing will be e-mailed.
    refused = data && data->value(QStringLiteral("exportReport")) == QJsonValue(false);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  // An answer of true or false settles this request: the next one is another export. A failure
  // (perhaps a lost answer) keeps the key, so sending the same request again is recognised; a server
  // that refused it made nothing under the key either.
  if (!failure && m_key.current() == key) {
    m_key.clear();
  }
  if (refused) {
    TelemetryService::instance().reportError(AppException(QStringLiteral("Export refused by the server")), QString(),
                                             kTelemetryContext);
    emit(ExportError{kExportFailed});
  } else if (failure) {
    TelemetryService::instance().reportError(failure, QString(), kTelemetryContext);
    emit(ExportError{ErrorHandler::formatError(failure, kExportFailed)});
  } else {
    emit(ExportSuccess{event.fileName});
  }
  emit(ExportInitial{});
}

}  // namespace velto
