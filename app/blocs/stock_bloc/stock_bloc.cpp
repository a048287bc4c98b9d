/*
 * Loads a branch's stock items, keeping rows already loaded on screen during an ordinary fetch and
 * after its failure.
 */
#include "blocs/stock_bloc/stock_bloc.h"

#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

namespace velto {

StockBloc::StockBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  on<FetchStocks>(&StockBloc::onFetchStocks);
}

QCoro::Task<> StockBloc::onFetchStocks(FetchStocks event) {
  // Only the newest fetch of the current session may emit.
  const AwaitGuard guard = m_awaits.newest();
  try {
    const auto* loaded = std::get_if<StockLoaded>(&state());
    if (loaded && !event.refresh) {
      emit(StockLoaded{loaded->stocks, true});
    } else {
      emit(StockLoading{});
      // A newer fetch within these 300 ms ends this guard, so the older one stops before asking
      // the repository.
      co_await Clock::current().sleep(std::chrono::milliseconds(300));
      if (!guard) {
        co_return;
      }
    }
    const InventoryPage<StockModel> page =
        co_await m_repo.getStocks(event.branchId, event.perPage, event.query, event.stockType);
    if (!guard) {
      co_return;
    }
    emit(StockLoaded{page.items, false});
  } catch (const std::exception& error) {
    if (guard) {
      // Rows are still held only if loading was not emitted; they return with the refreshing flag
      // cleared, and otherwise the failure is shown.
      if (const auto* held = std::get_if<StockLoaded>(&state())) {
        emit(StockLoaded{held->stocks, false});
      } else {
        emit(StockFailure{ErrorHandler::formatError(error, kFetchFailed)});
      }
    }
  }
}

}  // namespace velto
