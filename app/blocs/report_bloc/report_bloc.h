#pragma once

#include "blocs/report_bloc/report_event.h"
#include "blocs/report_bloc/report_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <functional>

namespace velto {

class ReportRepo;

// Turns one report request into one report: the order overview, the sales overview (billed sales
// when the branch has a billing profile) and, behind the remote flag, the turnover insight of the
// current fiscal year, fetched together and sorted by interval. A run that a newer request has
// superseded drops its result.
class ReportBloc : public Bloc<ReportEvent, ReportState> {
 public:
  static inline const QString kReportFailed = QStringLiteral("Unable to generate the report. Please try again.");

  explicit ReportBloc(ReportRepo& repo, QObject* parent = nullptr);

  // Whether the turnover insight is asked for (the remote flag, read for each request); tests set it.
  void setInsightEnabled(std::function<bool()> enabled) { m_insightEnabled = std::move(enabled); }

 private:
  QCoro::Task<> onFetchReports(FetchReports event);

  ReportRepo& m_repo;
  std::function<bool()> m_insightEnabled;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
