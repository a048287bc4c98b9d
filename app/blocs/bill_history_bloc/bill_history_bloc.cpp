/*
 * Loads bill pages on top of the rows already shown. A fetch copies the rows of the last success,
 * carries them through loading, then appends to or replaces them with the answer; on failure they
 * go into the error state.
 */
#include "blocs/bill_history_bloc/bill_history_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/billing_repo/billing_repo.h"

#include <QPointer>

namespace velto {

BillHistoryBloc::BillHistoryBloc(BillingRepo& repo, QObject* parent)
    : Bloc(BillHistoryInitial{}, parent), m_repo(repo) {
  on<FetchBills>(&BillHistoryBloc::onFetchBills);
  on<ClearBillHistory>(&BillHistoryBloc::onClear);
}

QCoro::Task<std::optional<BillModel>> BillHistoryBloc::getBill(qint64 id) { return m_repo.getBill(id); }

QCoro::Task<> BillHistoryBloc::onClear(ClearBillHistory) {
  // Renewed before the emit, so that pending answers stop at their guards and cannot overwrite the
  // cleared state.
  m_awaits.renew();
  emit(BillHistoryInitial{});
  co_return;
}

QCoro::Task<> BillHistoryBloc::onFetchBills(FetchBills event) {
  QList<BillSummaryModel> previous;
  if (const auto* success = std::get_if<BillHistorySuccess>(&state())) {
    // With the last page already in, loading more sends no request and leaves the state alone.
    if (event.isLoadMore && success->hasReachedMax) {
      co_return;
    }
    // Copied, because the emit below replaces the state this pointer looks into.
    previous = success->bills;
  }
  const AwaitGuard guard = m_awaits.newest();  // a newer fetch makes this one moot
  emit(BillHistoryLoading{previous, event.input});
  auto read = [this, event] { return m_repo.getBills(event.branchId, event.input); };
  auto received = [this, event, previous](QList<BillSummaryModel> page) {
    // A page shorter than asked for is the last: with 20 per page, 13 rows end the list, while 20
    // rows leave it open and a following empty page closes it.
    const bool hasReachedMax = page.size() < event.input.perPage.value_or(kDefaultPageSize);
    QList<BillSummaryModel> rows = event.isLoadMore ? previous + page : page;
    emit(BillHistorySuccess{std::move(rows), event.input, hasReachedMax});
  };
  auto failed = [this, event, previous](const std::exception_ptr& failure) {
    const ErrorClass failureClass = classifyError(failure);
    const bool branchNotFound = failureClass.code == error_code::kBranchNotFound;
    emit(BillHistoryError{ErrorHandler::formatError(failure, kFetchFailed), previous, event.input, branchNotFound,
                          failureClass});
  };
  co_await guardedRequest(guard, std::move(read), std::move(received), std::move(failed));
}

}  // namespace velto
