#pragma once

#include "blocs/stock_detail_bloc/stock_detail_event.h"
#include "blocs/stock_detail_bloc/stock_detail_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// One stock item's packagings with the unit names and its usage per closing date.
class StockDetailBloc : public Bloc<StockDetailEvent, StockDetailState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load stock details. Please try again.");

  explicit StockDetailBloc(InventoryRepo& repo, QObject* parent = nullptr);

  // Back to the initial state (sign-out, another branch); answers of requests still under way are
  // dropped.
  void reset();

 private:
  QCoro::Task<> onFetch(FetchStockDetail event);

  InventoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
