#pragma once

#include "blocs/stock_timeline_bloc/stock_timeline_event.h"
#include "blocs/stock_timeline_bloc/stock_timeline_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// The branch's activity timeline with the dates of the last purchase and the last closing.
class StockTimelineBloc : public Bloc<StockTimelineEvent, StockTimelineState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load the stock timeline. Please try again.");

  explicit StockTimelineBloc(InventoryRepo& repo, QObject* parent = nullptr);

  // Back to the initial state (sign-out, another branch); answers of requests still under way are
  // dropped.
  void reset();

 private:
  QCoro::Task<> onFetchTimeline(FetchStockTimeline event);

  InventoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
