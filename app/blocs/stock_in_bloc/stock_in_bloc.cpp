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
  m_awaits.renew();  // handlers that started before drop their results
  emit(StockInInitial{});
}

QCoro::Task<> StockInBloc::onFetchBatches(FetchStockInBatches event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(StockInLoading{});
  try {
    const InventoryPage<StockInBatchModel> page = co_await m_repo.getStockInBatches(event.branchId);
    if (guard) {
      emit(StockInBatchesLoaded{page.items, false});
    }
  } catch (const std::exception& error) {
    if (guard) {
      // A list that another fetch brought in meanwhile stays, without a message.
      if (const auto* held = std::get_if<StockInBatchesLoaded>(&state())) {
        emit(StockInBatchesLoaded{held->batches, false});
      } else {
        emit(StockInFailure{ErrorHandler::formatError(error, kFailed)});
      }
    }
  }
}

QCoro::Task<> StockInBloc::onCreateBatch(CreateStockInBatch event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(StockInLoading{});
  QJsonArray items;
  for (const QJsonObject& item : event.items) {
    items.append(item);
  }
  try {
    const qint64 id = co_await m_repo.createStockInBatch(event.branchId, event.batch, items);
    if (guard) {
      emit(StockInSuccess{kCreated, id});
    }
  } catch (const std::exception& error) {
    if (guard) {
      emit(StockInFailure{ErrorHandler::formatError(error, kFailed)});
    }
  }
}

}  // namespace velto
