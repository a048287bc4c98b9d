/*
 * Builds one report from up to three requests that run at the same time. The branch's billing
 * profile decides which source supplies the sales, and billed intervals are converted so that both
 * sources end in the same list type. Partial failures still give a success state, flagged as
 * incomplete; only an exception gives an error. Results and errors of a superseded run are
 * dropped.
 */
#include "blocs/report_bloc/report_bloc.h"

#include "core/network/app_config.h"
#include "core/utils/error_handler.h"
#include "core/utils/time_helper.h"
#include "repositories/report_repo/report_repo.h"

#include <QPointer>

#include <algorithm>

namespace velto {

namespace {
// The intervals in ascending order of their labels' sort key; equal keys keep the server's order.
template <typename T>
QList<T> sortedByInterval(QList<T> intervals) {
  // Sorts the by-value copy, so the caller's list keeps its order.
  std::stable_sort(intervals.begin(), intervals.end(),
                   [](const T& a, const T& b) { return getSortableDate(a.date) < getSortableDate(b.date); });
  return intervals;
}
}  // namespace

// Stores a function rather than its result, so a flag that changes later takes effect with the
// next request.
ReportBloc::ReportBloc(ReportRepo& repo, QObject* parent)
    : Bloc(ReportInitial{}, parent), m_repo(repo), m_insightEnabled([] { return AppConfig::enableBillingInsight(); }) {
  on<FetchReports>(&ReportBloc::onFetchReports);
}

QCoro::Task<> ReportBloc::onFetchReports(FetchReports event) {
  const AwaitGuard guard = m_awaits.newest();  // a newer run makes this one moot
  emit(ReportLoading{event.input});
  try {
    // The three requests go out together and are awaited together.
    QCoro::Task<Fetched<QList<OrderOverviewModel>>> orders = m_repo.fetchOrdersOverview(event.branchId, event.input);
    // Exactly one of these two is filled, and the awaiting part below uses that to know which
    // request was sent.
    std::optional<QCoro::Task<Fetched<QList<BillingTimeSeriesInterval>>>> billed;
    std::optional<QCoro::Task<Fetched<QList<SalesOverviewModel>>>> sales;
    if (event.hasBillingProfile) {
      billed.emplace(m_repo.fetchBillingOverview(event.branchId, event.input));
    } else {
      sales.emplace(m_repo.fetchSalesOverview(event.branchId, event.input));
    }
    std::optional<QCoro::Task<Fetched<std::optional<TurnoverInsightModel>>>> insight;
    // The first test covers an empty function, which would throw when called.
    if (m_insightEnabled && m_insightEnabled()) {
      // The fiscal year is the current one, even when the requested dates lie in another year.
      insight.emplace(m_repo.fetchTurnoverInsight(event.branchId, TimeHelper::getCurrentNepaliFiscalYear(),
                                                  event.input.fromDate, event.input.toDate));
    }

    // Awaiting one after the other costs no extra time, since the requests already run: the wait
    // is about that of the slowest.
    const Fetched<QList<OrderOverviewModel>> ordersAnswer = co_await std::move(orders);
    Fetched<QList<SalesOverviewModel>> salesAnswer;
    if (billed) {
      const Fetched<QList<BillingTimeSeriesInterval>> billedAnswer = co_await std::move(*billed);
      for (const BillingTimeSeriesInterval& interval : billedAnswer.value) {
        salesAnswer.value.append(interval.toSalesOverview());
      }
      // Copied separately because the loop converts only the intervals.
      salesAnswer.failed = billedAnswer.failed;
    } else {
      salesAnswer = co_await std::move(*sales);
    }
    // Stays default-constructed when no insight was requested.
    Fetched<std::optional<TurnoverInsightModel>> insightAnswer;
    if (insight) {
      insightAnswer = co_await std::move(*insight);
    }
    // Tested once, after the last await and before the bloc is touched.
    if (!guard) {
      co_return;
    }
    // One failed part is enough to set the flag: with orders loaded and sales failed, the state is
    // still a success but has loadFailed true.
    emit(ReportSuccess{event.input, sortedByInterval(ordersAnswer.value), sortedByInterval(salesAnswer.value),
                       insightAnswer.value, ordersAnswer.failed || salesAnswer.failed || insightAnswer.failed});
  } catch (const std::exception& error) {
    // Without this test, a late failure of an old run would replace the state of the newer one.
    if (guard) {
      emit(ReportError{event.input, ErrorHandler::formatError(error, kReportFailed)});
    }
  }
}

}  // namespace velto
