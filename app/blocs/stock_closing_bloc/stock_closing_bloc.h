#pragma once

#include "blocs/stock_closing_bloc/stock_closing_event.h"
#include "blocs/stock_closing_bloc/stock_closing_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// Records closing counts and lists them.
class StockClosingBloc : public Bloc<StockClosingEvent, StockClosingState> {
 public:
  static inline const QString kCreated = QStringLiteral("Closing batch created successfully");
  static inline const QString kFailed = QStringLiteral("Unable to close the stock. Please try again.");

  explicit StockClosingBloc(InventoryRepo& repo, QObject* parent = nullptr);

  // Back to the initial state (sign-out, another branch); answers of requests still under way are
  // dropped.
  void reset();

 private:
  QCoro::Task<> onFetchBatches(FetchStockClosingBatches event);
  QCoro::Task<> onCreateBatch(CreateStockClosingBatch event);

  InventoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
