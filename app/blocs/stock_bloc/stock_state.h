#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

using StockInitial = Marker<"StockState.initial">;
using StockLoading = Marker<"StockState.loading">;

// `isRefreshing`: a newer fetch runs while these items stay on screen.
struct StockLoaded {
  QList<StockModel> stocks;
  bool isRefreshing = false;

  bool operator==(const StockLoaded&) const = default;
  QString toString() const {
    return textForm("StockState.loaded", {{"stocks", stocks}, {"isRefreshing", isRefreshing}});
  }
};

using StockFailure = MessageState<"StockState.failure">;

using StockState = std::variant<StockInitial, StockLoading, StockLoaded, StockFailure>;

// Diagnostics text such as "StockState.initial()".
inline QString toString(const StockState& value) { return alternativeText(value); }

}  // namespace velto
