/*
 * Handles adding and deleting stock items by passing each repository task, with its success and
 * failure texts, to the command helper shared by both handlers.
 */
#include "blocs/stock_mutation_bloc/stock_mutation_bloc.h"

#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

namespace velto {

StockMutationBloc::StockMutationBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  // Bloc::add reports and drops an event whose type has no handler, so a new event type needs its
  // own line here.
  on<AddStockMutation>(&StockMutationBloc::onAddStock);
  on<DeleteStockMutation>(&StockMutationBloc::onDeleteStock);
}

QCoro::Task<> StockMutationBloc::onAddStock(AddStockMutation event) {
  co_await command<StockMutationLoading, StockMutationSuccess, StockMutationFailure>(m_repo.addStock(event.input),
                                                                                     kAdded, kAddFailed, event.request);
}

QCoro::Task<> StockMutationBloc::onDeleteStock(DeleteStockMutation event) {
  // Unlike the add, the delete also passes the item's id.
  co_await command<StockMutationLoading, StockMutationSuccess, StockMutationFailure>(
      m_repo.deleteStock(event.branchId, event.id), event.id, kDeleted, kDeleteFailed, event.request);
}

}  // namespace velto
