#pragma once

#include "blocs/stock_bloc/stock_event.h"
#include "blocs/stock_bloc/stock_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// The branch's stock items, shared by the inventory dashboard and the stock list. A newer fetch
// cancels an older one: only the newest request may change the state.
class StockBloc : public Bloc<StockEvent, StockState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load stock information. Please try again.");

  explicit StockBloc(InventoryRepo& repo, QObject* parent = nullptr);

  // Back to the initial state (sign-out, another branch); answers of requests still under way are
  // dropped.
  void reset();

 private:
  QCoro::Task<> onFetchStocks(FetchStocks event);

  InventoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
