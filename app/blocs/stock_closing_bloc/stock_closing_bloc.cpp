#include "blocs/stock_closing_bloc/stock_closing_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QJsonArray>
#include <QPointer>

namespace velto {

StockClosingBloc::StockClosingBloc(InventoryRepo& repo, QObject* parent)
    : Bloc(StockClosingInitial{}, parent), m_repo(repo) {
  on<FetchStockClosingBatches>(&StockClosingBloc::onFetchBatches);
  on<CreateStockClosingBatch>(&StockClosingBloc::onCreateBatch);
}

void StockClosingBloc::reset() {
  m_awaits.renew();  // handlers that started before drop their results
  emit(StockClosingInitial{});
}

QCoro::Task<> StockClosingBloc::onFetchBatches(FetchStockClosingBatches event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(StockClosingLoading{});
  try {
    const InventoryPage<StockClosingBatchModel> page = co_await m_repo.getStockClosingBatches(event.branchId);
    if (guard) {
      emit(StockClosingBatchesLoaded{page.items, false});
    }
  } catch (const std::exception& error) {
    if (guard) {
      // A list that another fetch brought in meanwhile stays, without a message.
      if (const auto* held = std::get_if<StockClosingBatchesLoaded>(&state())) {
        emit(StockClosingBatchesLoaded{held->batches, false});
      } else {
        emit(StockClosingFailure{ErrorHandler::formatError(error, kFailed)});
      }
    }
  }
}

QCoro::Task<> StockClosingBloc::onCreateBatch(CreateStockClosingBatch event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(StockClosingSubmitting{});
  QJsonArray items;
  for (const QJsonObject& item : event.items) {
    items.append(item);
  }
  try {
    const qint64 id = co_await m_repo.createStockClosingBatch(event.branchId, event.batch, items);
    if (guard) {
      emit(StockClosingSuccess{kCreated, id});
    }
  } catch (const std::exception& error) {
    if (guard) {
      emit(StockClosingFailure{ErrorHandler::formatError(error, kFailed)});
    }
  }
}

}  // namespace velto
