#pragma once

#include "blocs/bill_register_bloc/bill_register_bloc.h"
#include "blocs/sales_return_bloc/sales_return_event.h"
#include "blocs/sales_return_bloc/sales_return_state.h"

namespace velto {

class SalesReturnRepo;

// The types, texts and repository call of the sales-return register.
struct SalesReturnKind {
  using Repo = SalesReturnRepo;
  using Event = SalesReturnEvent;
  using State = SalesReturnState;
  using Fetch = FetchSalesReturns;
  using Clear = ClearSalesReturns;
  using Initial = SalesReturnInitial;
  using Loading = SalesReturnLoading;
  using Success = SalesReturnSuccess;
  using Error = SalesReturnError;
  static inline const QString kFetchFailed = QStringLiteral("Unable to process the sales return. Please try again.");
  static QList<BillSummaryModel> rowsOf(const Success& success) { return success.returns; }
  static QCoro::Task<QList<BillSummaryModel>> fetch(SalesReturnRepo& repo, qint64 branchId, GetBillsInput input);
};

// The sales-return register's list (see BillRegisterBloc): the branch's credit notes for one filter.
class SalesReturnBloc : public BillRegisterBloc<SalesReturnKind> {
 public:
  using BillRegisterBloc::BillRegisterBloc;
};

}  // namespace velto
