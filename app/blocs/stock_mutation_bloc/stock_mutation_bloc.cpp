#include "blocs/stock_mutation_bloc/stock_mutation_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

namespace velto {

StockMutationBloc::StockMutationBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  on<AddStockMutation>(&StockMutationBloc::onAddStock);
  on<DeleteStockMutation>(&StockMutationBloc::onDeleteStock);
}

QCoro::Task<> StockMutationBloc::onAddStock(AddStockMutation event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(StockMutationLoading{});
  try {
    const qint64 id = co_await m_repo.addStock(event.input);
    if (guard) {
      emit(StockMutationSuccess{kAdded, id});
    }
  } catch (const std::exception& error) {
    if (guard) {
      emit(StockMutationFailure{ErrorHandler::formatError(error, kAddFailed)});
    }
  }
}

QCoro::Task<> StockMutationBloc::onDeleteStock(DeleteStockMutation event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(StockMutationLoading{});
  try {
    co_await m_repo.deleteStock(event.branchId, event.id);
    if (guard) {
      emit(StockMutationSuccess{kDeleted, event.id});
    }
  } catch (const std::exception& error) {
    if (guard) {
      emit(StockMutationFailure{ErrorHandler::formatError(error, kDeleteFailed)});
    }
  }
}

}  // namespace velto
