#include "blocs/sales_return_bloc/sales_return_bloc.h"

#include "repositories/sales_return_repo/sales_return_repo.h"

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

QCoro::Task<QList<BillSummaryModel>> SalesReturnKind::fetch(SalesReturnRepo& repo, qint64 branchId,
                                                            GetBillsInput input) {
  return repo.getSalesReturns(branchId, std::move(input));
}

}  // namespace velto
