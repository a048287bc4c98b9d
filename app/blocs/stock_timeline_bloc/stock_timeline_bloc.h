#pragma once

#include "blocs/inventory_bloc/inventory_bloc.h"
#include "blocs/stock_timeline_bloc/stock_timeline_event.h"
#include "blocs/stock_timeline_bloc/stock_timeline_state.h"

#include <QList>

#include <optional>

namespace velto {

class InventoryRepo;

// The branch's activity timeline with the dates of the last purchase and the last closing.
class StockTimelineBloc : public InventoryBloc<StockTimelineEvent, StockTimelineState> {
 public:
  static inline const QString kFetchFailed = QStringLiteral("Unable to load the stock timeline. Please try again.");

  explicit StockTimelineBloc(InventoryRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetchTimeline(FetchStockTimeline event);
};

}  // namespace velto
