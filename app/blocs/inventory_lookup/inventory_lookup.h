#pragma once

#include "enums/stock_stock_type.h"
#include "models/inventory/stock_conversion_model.h"
#include "models/inventory/stock_model.h"

#include <qcoro/qcorotask.h>
#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// The reference lists the inventory forms read for themselves (the branch's stock items, one
// item's packagings), outside the shared state holders: each form keeps what it read in its own
// state. Failures reach the caller unchanged.
class InventoryLookup {
 public:
  // The forms read one page of this many stock items and never ask for a second.
  static constexpr qint64 kStocksPage = 500;

  explicit InventoryLookup(InventoryRepo& repo) : m_repo(repo) {}

  QCoro::Task<QList<StockModel>> stocks(qint64 branchId, std::optional<StockStockType> stockType = std::nullopt);
  QCoro::Task<QList<StockConversionModel>> conversions(qint64 branchId, qint64 stockId);

 private:
  InventoryRepo& m_repo;
};

}  // namespace velto
