/*
 * Turns a submission into one request that creates a credit note. Loading is emitted first;
 * guardedRequest then gets the guard, the call and the two outcomes, success or failure.
 */
#include "blocs/sales_return_create_bloc/sales_return_create_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/sales_return_repo/sales_return_repo.h"

namespace velto {

SalesReturnCreateBloc::SalesReturnCreateBloc(SalesReturnRepo& repo, QObject* parent)
    : Bloc(SalesReturnCreateInitial{}, parent), m_repo(repo) {
  on<SubmitSalesReturn>(&SalesReturnCreateBloc::onSubmitSalesReturn);
}

QCoro::Task<> SalesReturnCreateBloc::onSubmitSalesReturn(SubmitSalesReturn event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(SalesReturnCreateLoading{});
  // The closure holds its own copy of the input, so the request does not depend on the event.
  auto create = [this, input = event.input] { return m_repo.createSalesReturn(input); };
  auto created = [this](BillModel note) { emit(SalesReturnCreateSuccess{std::move(note)}); };
  auto failed = failureAs<SalesReturnCreateFailure>(kCreateFailed);
  co_await guardedRequest(guard, std::move(create), std::move(created), std::move(failed));
}

}  // namespace velto
