/*
 * Defines the states of the purchase holder as one variant of plain value types. There is no
 * separate submitting state: the loading marker is the only one for work in progress without a
 * list.
 */
#pragma once

#include "blocs/inventory_bloc/command_states.h"
#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/inventory/stock_in_batch_model.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

using StockInInitial = Marker<"StockInState.initial">;
using StockInLoading = Marker<"StockInState.loading">;

// The state that carries the branch's purchase batches.
struct StockInBatchesLoaded {
  QList<StockInBatchModel> batches;
  bool isRefreshing = false;

  // Bloc::emit drops a state equal to the current one, so the same batches with a changed
  // isRefreshing still signal.
  bool operator==(const StockInBatchesLoaded&) const = default;
  QString toString() const {
    return textForm("StockInState.batchesLoaded", {{"batches", batches}, {"isRefreshing", isRefreshing}});
  }
};

using StockInSuccess = CommandSuccess<"StockInState.success">;
using StockInFailure = CommandFailure<"StockInState.failure">;

using StockInState = std::variant<StockInInitial, StockInLoading, StockInBatchesLoaded, StockInSuccess, StockInFailure>;

// Diagnostics text such as "StockInState.initial()".
inline QString toString(const StockInState& value) { return alternativeText(value); }

}  // namespace velto
