#pragma once

#include "blocs/inventory_bloc/command_states.h"
#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

using StockMutationInitial = Marker<"StockMutationState.initial">;
using StockMutationLoading = Marker<"StockMutationState.loading">;
using StockMutationSuccess = CommandSuccess<"StockMutationState.success">;
using StockMutationFailure = CommandFailure<"StockMutationState.failure">;

using StockMutationState =
    std::variant<StockMutationInitial, StockMutationLoading, StockMutationSuccess, StockMutationFailure>;

// Diagnostics text such as "StockMutationState.initial()".
inline QString toString(const StockMutationState& value) { return alternativeText(value); }

}  // namespace velto
