#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

namespace velto {

StockTimelineBloc::StockTimelineBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  on<FetchStockTimeline>(&StockTimelineBloc::onFetchTimeline);
}

QCoro::Task<> StockTimelineBloc::onFetchTimeline(FetchStockTimeline event) {
  const AwaitGuard guard = m_awaits.guard();
  // The entries stay on screen while a plain fetch runs; the last dates are not carried over.
  if (const auto* loaded = std::get_if<StockTimelineLoaded>(&state()); loaded && !event.refresh) {
    emit(StockTimelineLoaded{loaded->entries, true, std::nullopt, std::nullopt});
  } else {
    emit(StockTimelineLoading{});
  }
  try {
    const StockTimelinePage page = co_await m_repo.getStockTimeline(event.branchId, event.perPage);
    if (guard) {
      emit(StockTimelineLoaded{page.items, false, page.lastAdded, page.lastClosed});
    }
  } catch (const std::exception& error) {
    if (guard) {
      if (const auto* held = std::get_if<StockTimelineLoaded>(&state())) {
        emit(StockTimelineLoaded{held->entries, false, std::nullopt, std::nullopt});
      } else {
        emit(StockTimelineFailure{ErrorHandler::formatError(error, kFetchFailed)});
      }
    }
  }
}

}  // namespace velto
