#pragma once

#include "core/bloc/bloc_text.h"

#include <QString>

#include <variant>

namespace velto {

// Reads the schedule of a branch's fiscal year. `type` is carried for the log only: the repository
// always asks for the one schedule type there is.
struct FetchSchedule {
  QString type = QStringLiteral("SCHEDULE_5");
  qint64 branchId = 0;
  QString fiscalYear;

  bool operator==(const FetchSchedule&) const = default;
  QString toString() const {
    return textForm("ScheduleEvent.fetchSchedule",
                    {{"type", type}, {"branchId", branchId}, {"fiscalYear", fiscalYear}});
  }
};

using ScheduleEvent = std::variant<FetchSchedule>;

inline QString toString(const ScheduleEvent& value) { return alternativeText(value); }

}  // namespace velto
