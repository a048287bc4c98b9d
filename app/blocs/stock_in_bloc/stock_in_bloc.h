/*
 * Binds the purchase events, states, messages and repository calls into one struct that
 * StockBatchBloc takes as its template argument. Loading and Creating name the same state here, so
 * an observer cannot tell a running create from a running listing by the state alone.
 */
#pragma once

#include "blocs/stock_batch_bloc/stock_batch_bloc.h"
#include "blocs/stock_in_bloc/stock_in_event.h"
#include "blocs/stock_in_bloc/stock_in_state.h"

namespace velto {

class InventoryRepo;

// The types, texts and repository calls of the stock-in holder.
struct StockInKind {
  using Event = StockInEvent;
  using State = StockInState;
  using Fetch = FetchStockInBatches;
  using Create = CreateStockInBatch;
  using Loading = StockInLoading;
  using Creating = StockInLoading;
  using Loaded = StockInBatchesLoaded;
  using Success = StockInSuccess;
  using Failure = StockInFailure;
  // Static and fixed, so both texts are shared by every instance of the holder.
  static inline const QString kCreated = QStringLiteral("Purchase batch created successfully");
  static inline const QString kFailed = QStringLiteral("We had trouble adding the stock. Please try again.");
  static QCoro::Task<QList<StockInBatchModel>> fetch(InventoryRepo& repo, qint64 branchId);
  static QCoro::Task<qint64> create(InventoryRepo& repo, qint64 branchId, QJsonObject batch, QJsonArray items);
};

// Receives purchases (stock-in batches) and lists them.
class StockInBloc : public StockBatchBloc<StockInKind> {
 public:
  using StockBatchBloc::StockBatchBloc;
};

}  // namespace velto
