/*
 * Defines the states of the timeline holder as one variant. The loaded state doubles as the
 * refreshing state, so entries already shown can stay visible while a new request runs.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_timeline_entry_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

using StockTimelineInitial = Marker<"StockTimelineState.initial">;
using StockTimelineLoading = Marker<"StockTimelineState.loading">;

// `lastAdded`, `lastClosed`: the server's date-times of the last purchase and closing.
struct StockTimelineLoaded {
  QList<StockTimelineEntryModel> entries;
  // True while a fetch without `refresh` runs over entries already held.
  bool isRefreshing = false;
  // Both dates are also empty during such a fetch and after it fails, so an empty value does not
  // prove that there was no purchase or closing.
  std::optional<QString> lastAdded;
  std::optional<QString> lastClosed;

  bool operator==(const StockTimelineLoaded&) const = default;
  QString toString() const {
    return textForm(
        "StockTimelineState.loaded",
        {{"entries", entries}, {"isRefreshing", isRefreshing}, {"lastAdded", lastAdded}, {"lastClosed", lastClosed}});
  }
};

using StockTimelineFailure = MessageState<"StockTimelineState.failure">;

using StockTimelineState =
    std::variant<StockTimelineInitial, StockTimelineLoading, StockTimelineLoaded, StockTimelineFailure>;

// Diagnostics text such as "StockTimelineState.initial()".
inline QString toString(const StockTimelineState& value) { return alternativeText(value); }

}  // namespace velto
