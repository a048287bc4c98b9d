#include "blocs/sales_invoice_bloc/sales_invoice_bloc.h"

#include "repositories/billing_repo/billing_repo.h"

namespace velto {

QList<BillSummaryModel> shownInvoices(const SalesInvoiceState& state) {
  return std::visit(Overloaded{
                        [](const SalesInvoiceInitial&) { return QList<BillSummaryModel>{}; },
                        [](const SalesInvoiceLoading& s) { return s.currentInvoices; },
                        [](const SalesInvoiceSuccess& s) { return s.invoices; },
                        [](const SalesInvoiceError& s) { return s.currentInvoices; },
                    },
                    state);
}

QCoro::Task<QList<BillSummaryModel>> SalesInvoiceKind::fetch(BillingRepo& repo, qint64 branchId, GetBillsInput input) {
  return repo.getBills(branchId, std::move(input));
}

}  // namespace velto
