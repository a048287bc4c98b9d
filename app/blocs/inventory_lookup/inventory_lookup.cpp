#include "blocs/inventory_lookup/inventory_lookup.h"

#include "repositories/inventory_repo/inventory_repo.h"

namespace velto {

QCoro::Task<QList<StockModel>> InventoryLookup::stocks(qint64 branchId, std::optional<StockStockType> stockType) {
  InventoryPage<StockModel> page = co_await m_repo.getStocks(branchId, kStocksPage, std::nullopt, stockType);
  co_return page.items;
}

QCoro::Task<QList<StockConversionModel>> InventoryLookup::conversions(qint64 branchId, qint64 stockId) {
  co_return co_await m_repo.getStockConversions(branchId, stockId);
}

}  // namespace velto
