/*
 * Supplies the stock-closing holder's two repository calls, one that lists a branch's batches and
 * one that records a new batch.
 */
#include "blocs/stock_closing_bloc/stock_closing_bloc.h"

#include "repositories/inventory_repo/inventory_repo.h"

namespace velto {

QCoro::Task<QList<StockClosingBatchModel>> StockClosingKind::fetch(InventoryRepo& repo, qint64 branchId) {
  const InventoryPage<StockClosingBatchModel> page = co_await repo.getStockClosingBatches(branchId);
  // Only the page's items go on; anything else the page carries is dropped here.
  co_return page.items;
}

QCoro::Task<qint64> StockClosingKind::create(InventoryRepo& repo, qint64 branchId, QJsonObject batch,
                                             QJsonArray items) {
  return repo.createStockClosingBatch(branchId, std::move(batch), std::move(items));
}

}  // namespace velto
