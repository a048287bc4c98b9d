#include "blocs/sales_return_bloc/sales_return_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/sales_return_repo/sales_return_repo.h"

#include <exception>

namespace velto {

QList<BillSummaryModel> shownReturns(const SalesReturnState& state) {
  return std::visit(Overloaded{
                        [](const SalesReturnInitial&) { return QList<BillSummaryModel>{}; },
                        [](const SalesReturnLoading& s) { return s.currentReturns; },
                        [](const SalesReturnSuccess& s) { return s.returns; },
                        [](const SalesReturnError& s) { return s.currentReturns; },
                    },
                    state);
}

SalesReturnBloc::SalesReturnBloc(SalesReturnRepo& repo, QObject* parent)
    : Bloc(SalesReturnInitial{}, parent), m_repo(repo) {
  on<FetchSalesReturns>(&SalesReturnBloc::onFetchSalesReturns);
  on<ClearSalesReturns>(&SalesReturnBloc::onClearSalesReturns);
}

QCoro::Task<> SalesReturnBloc::onFetchSalesReturns(FetchSalesReturns event) {
  const AwaitGuard guard = m_awaits.newest();  // a newer fetch makes this one moot
  QList<BillSummaryModel> previous;
  if (const auto* success = std::get_if<SalesReturnSuccess>(&state())) {
    previous = success->returns;
  }
  emit(SalesReturnLoading{previous, event.input});
  try {
    const QList<BillSummaryModel> returns = co_await m_repo.getSalesReturns(event.branchId, event.input);
    if (!guard) {
      co_return;
    }
    const bool reachedMax = !event.input.perPage || returns.size() < *event.input.perPage;
    emit(SalesReturnSuccess{returns, event.input, reachedMax});
  } catch (const std::exception&) {
    if (!guard) {
      co_return;
    }
    const std::exception_ptr failure = std::current_exception();
    const bool branchNotFound = classifyError(failure).code == error_code::kBranchNotFound;
    emit(SalesReturnError{ErrorHandler::formatError(failure, kFetchFailed), previous, event.input, branchNotFound});
  }
}

QCoro::Task<> SalesReturnBloc::onClearSalesReturns(ClearSalesReturns) {
  m_awaits.renew();
  emit(SalesReturnInitial{});
  co_return;
}

}  // namespace velto
