#include "blocs/sales_invoice_bloc/sales_invoice_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/billing_repo/billing_repo.h"

#include <exception>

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

SalesInvoiceBloc::SalesInvoiceBloc(BillingRepo& repo, QObject* parent)
    : Bloc(SalesInvoiceInitial{}, parent), m_repo(repo) {
  on<FetchSalesInvoices>(&SalesInvoiceBloc::onFetchSalesInvoices);
  on<ClearSalesInvoices>(&SalesInvoiceBloc::onClearSalesInvoices);
}

QCoro::Task<> SalesInvoiceBloc::onFetchSalesInvoices(FetchSalesInvoices event) {
  const AwaitGuard guard = m_awaits.newest();  // a newer fetch makes this one moot
  QList<BillSummaryModel> previous;
  if (const auto* success = std::get_if<SalesInvoiceSuccess>(&state())) {
    previous = success->invoices;
  }
  emit(SalesInvoiceLoading{previous, event.input});
  try {
    const QList<BillSummaryModel> invoices = co_await m_repo.getBills(event.branchId, event.input);
    if (!guard) {
      co_return;
    }
    const bool reachedMax = !event.input.perPage || invoices.size() < *event.input.perPage;
    emit(SalesInvoiceSuccess{invoices, event.input, reachedMax});
  } catch (const std::exception&) {
    if (!guard) {
      co_return;
    }
    const std::exception_ptr failure = std::current_exception();
    const bool branchNotFound = classifyError(failure).code == error_code::kBranchNotFound;
    emit(SalesInvoiceError{ErrorHandler::formatError(failure, kFetchFailed), previous, event.input, branchNotFound});
  }
}

QCoro::Task<> SalesInvoiceBloc::onClearSalesInvoices(ClearSalesInvoices) {
  m_awaits.renew();
  emit(SalesInvoiceInitial{});
  co_return;
}

}  // namespace velto
