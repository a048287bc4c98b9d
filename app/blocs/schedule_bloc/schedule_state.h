/*
 * Defines the alternatives a schedule fetch moves through: initial, loading, then rows or an
 * error. The two with data compare field by field and print those fields through textForm.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/schedule_row_model/schedule_row_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using ScheduleInitial = Marker<"ScheduleState.initial">;
using ScheduleLoading = Marker<"ScheduleState.loading">;

struct ScheduleSuccess {
  QList<ScheduleRowModel> schedules;  // in the server's order

  bool operator==(const ScheduleSuccess&) const = default;
  QString toString() const { return textForm("ScheduleState.success", {{"schedules", schedules}}); }
};

struct ScheduleError {
  QString message;
  // Set only when the failure was classified as kBranchNotFound; the message is filled in either
  // case, so both fields can be read together.
  bool branchNotFound = false;

  bool operator==(const ScheduleError&) const = default;
  QString toString() const {
    return textForm("ScheduleState.error", {{"message", message}, {"branchNotFound", branchNotFound}});
  }
};

using ScheduleState = std::variant<ScheduleInitial, ScheduleLoading, ScheduleSuccess, ScheduleError>;

inline QString toString(const ScheduleState& value) { return alternativeText(value); }

}  // namespace velto
