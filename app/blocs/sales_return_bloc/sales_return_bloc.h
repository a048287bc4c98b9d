#pragma once

#include "blocs/sales_return_bloc/sales_return_event.h"
#include "blocs/sales_return_bloc/sales_return_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

namespace velto {

class SalesReturnRepo;

// The sales-return register's list: the branch's credit notes for one filter. Each fetch replaces the
// rows; only the answer to the newest fetch is published (an older answer that arrives later is
// dropped), so the rows always belong to the filter last asked for. Clearing drops a fetch under way.
class SalesReturnBloc : public Bloc<SalesReturnEvent, SalesReturnState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to process the sales return. Please try again.");

  explicit SalesReturnBloc(SalesReturnRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchSalesReturns(FetchSalesReturns event);
  QCoro::Task<> onClearSalesReturns(ClearSalesReturns event);

  SalesReturnRepo& m_repo;
  // Renewed by every fetch and by clearing: an earlier fetch drops its answer.
  AwaitScope m_awaits;
};

}  // namespace velto
