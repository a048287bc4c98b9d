#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/inventory/measurement_unit_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

using MeasurementInitial = Marker<"MeasurementState.initial">;
using MeasurementLoading = Marker<"MeasurementState.loading">;

struct MeasurementUnitsLoaded {
  QList<MeasurementUnitModel> units;

  bool operator==(const MeasurementUnitsLoaded&) const = default;
  QString toString() const { return textForm("MeasurementState.unitsLoaded", {{"units", units}}); }
};

using MeasurementFailure = MessageState<"MeasurementState.failure">;

using MeasurementState =
    std::variant<MeasurementInitial, MeasurementLoading, MeasurementUnitsLoaded, MeasurementFailure>;

// Diagnostics text such as "MeasurementState.initial()".
inline QString toString(const MeasurementState& value) { return alternativeText(value); }

}  // namespace velto
