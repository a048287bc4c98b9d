#pragma once

#include "blocs/inventory_bloc/inventory_bloc.h"
#include "blocs/stock_bloc/stock_event.h"
#include "blocs/stock_bloc/stock_state.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// The branch's stock items, shared by the inventory dashboard and the stock list. A newer fetch
// cancels an older one: only the newest request may change the state.
class StockBloc : public InventoryBloc<StockEvent, StockState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load stock information. Please try again.");

  explicit StockBloc(InventoryRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchStocks(FetchStocks event);
};

}  // namespace velto
