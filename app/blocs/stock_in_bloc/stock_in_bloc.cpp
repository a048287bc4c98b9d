/*
 * Supplies the stock-in holder's two repository calls, one that lists a branch's purchase batches
 * and one that creates a batch.
 */
#include "blocs/stock_in_bloc/stock_in_bloc.h"

#include "repositories/inventory_repo/inventory_repo.h"

namespace velto {

QCoro::Task<QList<StockInBatchModel>> StockInKind::fetch(InventoryRepo& repo, qint64 branchId) {
  const InventoryPage<StockInBatchModel> page = co_await repo.getStockInBatches(branchId);
  co_return page.items;
}

QCoro::Task<qint64> StockInKind::create(InventoryRepo& repo, qint64 branchId, QJsonObject batch, QJsonArray items) {
  // Hands back the repository's task itself, so no second coroutine is needed.
  return repo.createStockInBatch(branchId, std::move(batch), std::move(items));
}

}  // namespace velto
