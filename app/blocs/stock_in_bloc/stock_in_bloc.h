#pragma once

#include "blocs/stock_in_bloc/stock_in_event.h"
#include "blocs/stock_in_bloc/stock_in_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// Receives purchases (stock-in batches) and lists them.
class StockInBloc : public Bloc<StockInEvent, StockInState> {
 public:
  static inline const QString kCreated = QStringLiteral("Purchase batch created successfully");
  static inline const QString kFailed = QStringLiteral("We had trouble adding the stock. Please try again.");

  explicit StockInBloc(InventoryRepo& repo, QObject* parent = nullptr);

  // Back to the initial state (sign-out, another branch); answers of requests still under way are
  // dropped.
  void reset();

 private:
  QCoro::Task<> onFetchBatches(FetchStockInBatches event);
  QCoro::Task<> onCreateBatch(CreateStockInBatch event);

  InventoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
