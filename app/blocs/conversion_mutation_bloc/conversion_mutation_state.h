#pragma once

#include "blocs/inventory_bloc/command_states.h"
#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

using ConversionMutationInitial = Marker<"ConversionMutationState.initial">;
using ConversionMutationLoading = Marker<"ConversionMutationState.loading">;
using ConversionMutationSuccess = CommandSuccess<"ConversionMutationState.success">;
using ConversionMutationFailure = CommandFailure<"ConversionMutationState.failure">;

using ConversionMutationState = std::variant<ConversionMutationInitial, ConversionMutationLoading,
                                             ConversionMutationSuccess, ConversionMutationFailure>;

// Diagnostics text such as "ConversionMutationState.initial()".
inline QString toString(const ConversionMutationState& value) { return alternativeText(value); }

}  // namespace velto
