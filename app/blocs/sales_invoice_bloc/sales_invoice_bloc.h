#pragma once

#include "blocs/bill_register_bloc/bill_register_bloc.h"
#include "blocs/sales_invoice_bloc/sales_invoice_event.h"
#include "blocs/sales_invoice_bloc/sales_invoice_state.h"

namespace velto {

class BillingRepo;

// The sales-invoice register's list (BillRegisterBloc): the branch's bills for one filter.
class SalesInvoiceBloc : public BillRegisterBloc<SalesInvoiceEvent, SalesInvoiceState, BillingRepo> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load sales invoices. Please try again.");

  explicit SalesInvoiceBloc(BillingRepo& repo, QObject* parent = nullptr);
};

}  // namespace velto
