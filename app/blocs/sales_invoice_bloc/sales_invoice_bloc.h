#pragma once

#include "blocs/bill_register_bloc/bill_register_bloc.h"
#include "blocs/sales_invoice_bloc/sales_invoice_event.h"
#include "blocs/sales_invoice_bloc/sales_invoice_state.h"

namespace velto {

class BillingRepo;

// The types, texts and repository call of the sales-invoice register.
struct SalesInvoiceKind {
  using Repo = BillingRepo;
  using Event = SalesInvoiceEvent;
  using State = SalesInvoiceState;
  using Fetch = FetchSalesInvoices;
  using Clear = ClearSalesInvoices;
  using Initial = SalesInvoiceInitial;
  using Loading = SalesInvoiceLoading;
  using Success = SalesInvoiceSuccess;
  using Error = SalesInvoiceError;
  static inline const QString kFetchFailed = QStringLiteral("Unable to load sales invoices. Please try again.");
  static QList<BillSummaryModel> rowsOf(const Success& success) { return success.invoices; }
  static QCoro::Task<QList<BillSummaryModel>> fetch(BillingRepo& repo, qint64 branchId, GetBillsInput input);
};

// The sales-invoice register's list (see BillRegisterBloc): the branch's bills for one filter.
class SalesInvoiceBloc : public BillRegisterBloc<SalesInvoiceKind> {
 public:
  using BillRegisterBloc::BillRegisterBloc;
};

}  // namespace velto
