#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Load every measurement unit (and the types beside the state).
using FetchMeasurementUnits = Marker<"MeasurementEvent.fetchMeasurementUnits">;

using MeasurementEvent = std::variant<FetchMeasurementUnits>;

// Diagnostics text such as "MeasurementEvent.fetchMeasurementUnits()".
inline QString toString(const MeasurementEvent& value) { return alternativeText(value); }

}  // namespace velto
