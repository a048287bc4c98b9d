#pragma once

#include "blocs/inventory_bloc/inventory_bloc.h"
#include "blocs/stock_detail_bloc/stock_detail_event.h"
#include "blocs/stock_detail_bloc/stock_detail_state.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// One stock item's packagings with the unit names and its usage per closing date.
class StockDetailBloc : public InventoryBloc<StockDetailEvent, StockDetailState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load stock details. Please try again.");

  explicit StockDetailBloc(InventoryRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetch(FetchStockDetail event);
};

}  // namespace velto
