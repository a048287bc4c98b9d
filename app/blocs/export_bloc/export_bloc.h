#pragma once

#include "blocs/export_bloc/export_event.h"
#include "blocs/export_bloc/export_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "core/utils/creation_key.h"

namespace velto {

class GraphQLService;

// Sends bulk exports ("ExportReport" on the billing endpoint) and publishes each outcome, followed
// by ExportInitial so that two equal outcomes in a row are both announced. An answer of false is a
// refusal, reported as a failure. Each export carries a key that is kept while its request is
// unchanged, so an export sent again after a lost answer is recognised by the server and e-mailed
// once; an answered export lets the next request get a new key.
class ExportBloc : public Bloc<ExportEvent, ExportState> {
 public:
  static const QString kExportReportDocument;
  static inline const QString kExportFailed = QStringLiteral("Export failed. Please try again.");
  static inline const QString kTelemetryContext = QStringLiteral("excel_download");

  explicit ExportBloc(GraphQLService& graphql, QObject* parent = nullptr);

 private:
  QCoro::Task<> onStartExport(StartExport event);

  GraphQLService& m_graphql;
  KeptCreationKey<StartExport> m_key;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
