/*
 * Fits the shared bill register to sales invoices by handing it the repository call, the success
 * field that holds the rows and the failure text.
 */
#include "blocs/sales_invoice_bloc/sales_invoice_bloc.h"

#include "repositories/billing_repo/billing_repo.h"

namespace velto {

// The visit needs a case for each alternative, so a new state does not compile until its rows are
// decided here.
QList<BillSummaryModel> shownInvoices(const SalesInvoiceState& state) {
  return std::visit(Overloaded{
                        [](const SalesInvoiceInitial&) { return QList<BillSummaryModel>{}; },
                        [](const SalesInvoiceLoading& s) { return s.currentInvoices; },
                        [](const SalesInvoiceSuccess& s) { return s.invoices; },
                        [](const SalesInvoiceError& s) { return s.currentInvoices; },
                    },
                    state);
}

SalesInvoiceBloc::SalesInvoiceBloc(BillingRepo& repo, QObject* parent)
    : BillRegisterBloc(repo, &BillingRepo::getBills, &SalesInvoiceSuccess::invoices, kFetchFailed, parent) {}

}  // namespace velto
