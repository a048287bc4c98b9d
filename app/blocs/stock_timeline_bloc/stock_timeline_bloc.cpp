#include "blocs/stock_timeline_bloc/stock_timeline_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/inventory_repo/inventory_repo.h"

#include <QPointer>

namespace velto {

StockTimelineBloc::StockTimelineBloc(InventoryRepo& repo, QObject* parent) : InventoryBloc(repo, parent) {
  on<FetchStockTimeline>(&StockTimelineBloc::onFetchTimeline);
}

QCoro::Task<> StockTimelineBloc::onFetchTimeline(FetchStockTimeline event) {
  // The newest fetch wins: an older one (of another page size) answering later shows nothing.
  const AwaitGuard guard = m_awaits.newest();
  // The entries stay on screen while a plain fetch runs; the last dates are not carried over.
  if (const auto* loaded = std::get_if<StockTimelineLoaded>(&state()); loaded && !event.refresh) {
    emit(StockTimelineLoaded{loaded->entries, true, std::nullopt, std::nullopt});
  } else {
    emit(StockTimelineLoading{});
  }
  auto read = [this, event] { return m_repo.getStockTimeline(event.branchId, event.perPage); };
  auto loaded = [this](const StockTimelinePage& page) {
    emit(StockTimelineLoaded{page.items, false, page.lastAdded, page.lastClosed});
  };
  auto failed = [this](const std::exception_ptr& error) {
    if (const auto* held = std::get_if<StockTimelineLoaded>(&state())) {
      emit(StockTimelineLoaded{held->entries, false, std::nullopt, std::nullopt});
    } else {
      emit(StockTimelineFailure{ErrorHandler::formatError(error, kFetchFailed)});
    }
  };
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

}  // namespace velto
