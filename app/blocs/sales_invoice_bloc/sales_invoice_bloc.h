#pragma once

#include "blocs/sales_invoice_bloc/sales_invoice_event.h"
#include "blocs/sales_invoice_bloc/sales_invoice_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

namespace velto {

class BillingRepo;

// The sales-invoice register's list: the branch's bills for one filter. Each fetch replaces the rows;
// only the answer to the newest fetch is published (an older answer that arrives later is dropped),
// so the rows always belong to the filter last asked for. Clearing drops a fetch under way too.
class SalesInvoiceBloc : public Bloc<SalesInvoiceEvent, SalesInvoiceState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load sales invoices. Please try again.");

  explicit SalesInvoiceBloc(BillingRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchSalesInvoices(FetchSalesInvoices event);
  QCoro::Task<> onClearSalesInvoices(ClearSalesInvoices event);

  BillingRepo& m_repo;
  // Renewed by every fetch and by clearing: an earlier fetch drops its answer.
  AwaitScope m_awaits;
};

}  // namespace velto
