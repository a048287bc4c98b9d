/*
 * Defines the states the closing holder can be in, as one variant of plain value types. The
 * submitting state is separate from the loading state, so an observer can tell a running create
 * from a running listing.
 */
#pragma once

#include "blocs/inventory_bloc/command_states.h"
#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_closing_batch_model.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

using StockClosingInitial = Marker<"StockClosingState.initial">;
using StockClosingLoading = Marker<"StockClosingState.loading">;

// The state that carries the branch's closing batches.
struct StockClosingBatchesLoaded {
  QList<StockClosingBatchModel> batches;
  bool isRefreshing = false;

  // Bloc::emit compares states with this and drops an equal one, so a field left out of the
  // comparison could change without stateChanged() firing.
  bool operator==(const StockClosingBatchesLoaded&) const = default;
  QString toString() const {
    return textForm("StockClosingState.batchesLoaded", {{"batches", batches}, {"isRefreshing", isRefreshing}});
  }
};

using StockClosingSubmitting = Marker<"StockClosingState.submitting">;
using StockClosingSuccess = CommandSuccess<"StockClosingState.success">;
using StockClosingFailure = CommandFailure<"StockClosingState.failure">;

using StockClosingState = std::variant<StockClosingInitial, StockClosingLoading, StockClosingBatchesLoaded,
                                       StockClosingSubmitting, StockClosingSuccess, StockClosingFailure>;

// Diagnostics text such as "StockClosingState.initial()".
inline QString toString(const StockClosingState& value) { return alternativeText(value); }

}  // namespace velto
