#pragma once

#include "core/bloc/bloc_text.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Load every measurement unit (and the types beside the state).
struct FetchMeasurementUnits {
  bool operator==(const FetchMeasurementUnits&) const = default;
  QString toString() const { return textForm("MeasurementEvent.fetchMeasurementUnits"); }
};

using MeasurementEvent = std::variant<FetchMeasurementUnits>;

// Diagnostics text such as "MeasurementEvent.fetchMeasurementUnits()".
inline QString toString(const MeasurementEvent& value) { return alternativeText(value); }

}  // namespace velto
