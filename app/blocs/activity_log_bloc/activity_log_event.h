/*
 * Defines the request for an activity log, a branch id with a fiscal year, comparable by value and
 * with a text form showing both.
 */
#pragma once

#include "core/bloc/bloc_text.h"

#include <QString>

#include <variant>

namespace velto {

struct FetchLogs {
  qint64 branchId = 0;
  QString fiscalYear;

  bool operator==(const FetchLogs&) const = default;
  QString toString() const {
    return textForm("ActivityLogEvent.fetchLogs", {{"branchId", branchId}, {"fiscalYear", fiscalYear}});
  }
};

using ActivityLogEvent = std::variant<FetchLogs>;

inline QString toString(const ActivityLogEvent& value) { return alternativeText(value); }

}  // namespace velto
