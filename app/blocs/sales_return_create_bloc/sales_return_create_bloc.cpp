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
  try {
    BillModel note = co_await m_repo.createSalesReturn(event.input);
    if (!guard) {
      co_return;
    }
    emit(SalesReturnCreateSuccess{std::move(note)});
  } catch (const std::exception& error) {
    if (guard) {
      emit(SalesReturnCreateFailure{ErrorHandler::formatError(error, kCreateFailed)});
    }
  }
}

}  // namespace velto
