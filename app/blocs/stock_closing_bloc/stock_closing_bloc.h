/*
 * Binds the closing events, states, messages and repository calls into one struct of aliases and
 * static functions, which StockBatchBloc takes as its template argument. The holder itself adds
 * nothing but the inherited constructors.
 */
#pragma once

#include "blocs/stock_batch_bloc/stock_batch_bloc.h"
#include "blocs/stock_closing_bloc/stock_closing_event.h"
#include "blocs/stock_closing_bloc/stock_closing_state.h"

namespace velto {

// A forward declaration is enough because the header only passes the repository by reference; the
// .cpp includes its definition.
class InventoryRepo;

// The types, texts and repository calls of the stock-closing holder.
struct StockClosingKind {
  using Event = StockClosingEvent;
  using State = StockClosingState;
  using Fetch = FetchStockClosingBatches;
  using Create = CreateStockClosingBatch;
  using Loading = StockClosingLoading;
  using Creating = StockClosingSubmitting;
  using Loaded = StockClosingBatchesLoaded;
  using Success = StockClosingSuccess;
  using Failure = StockClosingFailure;
  static inline const QString kCreated = QStringLiteral("Closing batch created successfully");
  static inline const QString kFailed = QStringLiteral("Unable to close the stock. Please try again.");
  static QCoro::Task<QList<StockClosingBatchModel>> fetch(InventoryRepo& repo, qint64 branchId);
  // Takes the items as a QJsonArray, although the create event carries them as a
  // QList<QJsonObject>.
  static QCoro::Task<qint64> create(InventoryRepo& repo, qint64 branchId, QJsonObject batch, QJsonArray items);
};

// Records closing counts and lists them.
class StockClosingBloc : public StockBatchBloc<StockClosingKind> {
 public:
  using StockBatchBloc::StockBatchBloc;
};

}  // namespace velto
