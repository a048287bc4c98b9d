/*
 * Fits the shared bill register to sales returns: the base gets the repository call, the success
 * field that holds the rows and the failure text.
 */
#include "blocs/sales_return_bloc/sales_return_bloc.h"

#include "repositories/sales_return_repo/sales_return_repo.h"

namespace velto {

// Only the initial state has no rows to give; a state added to the variant needs its own case here
// to compile.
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
    : BillRegisterBloc(repo, &SalesReturnRepo::getSalesReturns, &SalesReturnSuccess::returns, kFetchFailed, parent) {}

}  // namespace velto
