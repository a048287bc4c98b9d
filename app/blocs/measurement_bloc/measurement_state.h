#pragma once

#include "core/bloc/bloc_text.h"
#include "models/inventory/measurement_unit_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct MeasurementInitial {
  bool operator==(const MeasurementInitial&) const = default;
  QString toString() const { return textForm("MeasurementState.initial"); }
};

struct MeasurementLoading {
  bool operator==(const MeasurementLoading&) const = default;
  QString toString() const { return textForm("MeasurementState.loading"); }
};

struct MeasurementUnitsLoaded {
  QList<MeasurementUnitModel> units;

  bool operator==(const MeasurementUnitsLoaded&) const = default;
  QString toString() const { return textForm("MeasurementState.unitsLoaded", {{"units", units}}); }
};

struct MeasurementFailure {
  QString message;

  bool operator==(const MeasurementFailure&) const = default;
  QString toString() const { return textForm("MeasurementState.failure", {{"message", message}}); }
};

using MeasurementState =
    std::variant<MeasurementInitial, MeasurementLoading, MeasurementUnitsLoaded, MeasurementFailure>;

// Diagnostics text such as "MeasurementState.initial()".
inline QString toString(const MeasurementState& value) { return alternativeText(value); }

}  // namespace velto
