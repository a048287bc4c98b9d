#pragma once

#include "blocs/bill_register_bloc/bill_register_bloc.h"
#include "blocs/sales_return_bloc/sales_return_event.h"
#include "blocs/sales_return_bloc/sales_return_state.h"

namespace velto {

class SalesReturnRepo;

// The sales-return register's list (BillRegisterBloc): the branch's credit notes for one filter.
class SalesReturnBloc : public BillRegisterBloc<SalesReturnEvent, SalesReturnState, SalesReturnRepo> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to process the sales return. Please try again.");

  explicit SalesReturnBloc(SalesReturnRepo& repo, QObject* parent = nullptr);
};

}  // namespace velto
