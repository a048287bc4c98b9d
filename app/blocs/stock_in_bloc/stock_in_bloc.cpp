#include "blocs/stock_in_bloc/stock_in_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QJsonArray>
#include <QPointer>

namespace velto {

StockInBloc::StockInBloc(InventoryRepo& repo, QObject* parent) : Bloc(StockInInitial{}, parent), m_repo(repo) {
  on<FetchStockInBatches>(&StockInBloc::onFetchBatches);
  on<CreateStockInBatch>(&StockInBloc::onCreateBatch);
}

void StockInBloc::reset() {
  ++m_generation;
  emit(StockInInitial{});
}

QCoro::Task<> StockInBloc::onFetchBatches(FetchStockInBatches event) {
  const AwaitGuard guard = m_awaits.guard();
  const quint64 generation = m_generation;
  emit(StockInLoading{});
  try {
    const InventoryPage<StockInBatchModel> page = co_await m_repo.getStockInBatches(event.branchId);
    if (guard && generation == m_generation) {
      emit(StockInBatchesLoaded{page.items, false});
    }
  } catch (...) {
    if (guard && generation == m_generation) {
      // A list that another fetch brought in meanwhile stays, without a message.
      if (const auto* held = std::get_if<StockInBatchesLoaded>(&state())) {
        emit(StockInBatchesLoaded{held->batches, false});
      } else {
        emit(StockInFailure{ErrorHandler::formatError(std::current_exception(), kFailed)});
      }
    }
  }
}

QCoro::Task<> StockInBloc::onCreateBatch(CreateStockInBatch event) {
  const AwaitGuard guard = m_awaits.guard();
  const quint64 generation = m_generation;
  emit(StockInLoading{});
  QJsonArray items;
  for (const QJsonObject& item : event.items) {
    items.append(item);
  }
  try {
    const qint64 id = co_await m_repo.createStockInBatch(event.branchId, event.batch, items);
    if (guard && generation == m_generation) {
      emit(StockInSuccess{kCreated, id});
    }
  } catch (...) {
    if (guard && generation == m_generation) {
      emit(StockInFailure{ErrorHandler::formatError(std::current_exception(), kFailed)});
    }
  }
}

}  // namespace velto
