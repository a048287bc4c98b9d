/*
 * Defines what a batch fetch can show: nothing yet, loading, a purchase batch, a closing batch or
 * a failure text. The two kinds are separate alternatives because their models differ, so a reader
 * picks the layout from the alternative held.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_closing_batch_model.h"
#include "models/inventory/stock_in_batch_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

using StockActivityInitial = Marker<"StockActivityState.initial">;
using StockActivityLoading = Marker<"StockActivityState.loading">;

// Reached for the types PURCHASE and STOCK_IN, in any letter case.
struct StockActivityLoadedPurchase {
  StockInBatchModel batch;

  bool operator==(const StockActivityLoadedPurchase&) const = default;
  QString toString() const { return textForm("StockActivityState.loadedPurchase", {{"batch", batch}}); }
};

// Reached for the types CLOSING and STOCK_CLOSING, in any letter case.
struct StockActivityLoadedClosing {
  StockClosingBatchModel batch;

  bool operator==(const StockActivityLoadedClosing&) const = default;
  QString toString() const { return textForm("StockActivityState.loadedClosing", {{"batch", batch}}); }
};

using StockActivityFailure = MessageState<"StockActivityState.failure">;

using StockActivityState = std::variant<StockActivityInitial, StockActivityLoading, StockActivityLoadedPurchase,
                                        StockActivityLoadedClosing, StockActivityFailure>;

// Diagnostics text such as "StockActivityState.initial()".
inline QString toString(const StockActivityState& value) { return alternativeText(value); }

}  // namespace velto
