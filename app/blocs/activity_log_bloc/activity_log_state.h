/*
 * Defines the states of an activity log fetch as one variant: initial, loading, then either the
 * entries or an error message. The two structs compare by their fields and give a text form that
 * includes them.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/activity_log_model/activity_log_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using ActivityLogInitial = Marker<"ActivityLogState.initial">;
using ActivityLogLoading = Marker<"ActivityLogState.loading">;

struct ActivityLogSuccess {
  QList<BillAuditEntry> logs;
  // True unless the creator says otherwise, meaning that no further page is expected.
  bool hasReachedMax = true;

  bool operator==(const ActivityLogSuccess&) const = default;
  QString toString() const {
    return textForm("ActivityLogState.success", {{"logs", logs}, {"hasReachedMax", hasReachedMax}});
  }
};

struct ActivityLogError {
  QString error;

  bool operator==(const ActivityLogError&) const = default;
  QString toString() const { return textForm("ActivityLogState.error", {{"error", error}}); }
};

using ActivityLogState = std::variant<ActivityLogInitial, ActivityLogLoading, ActivityLogSuccess, ActivityLogError>;

inline QString toString(const ActivityLogState& value) { return alternativeText(value); }

}  // namespace velto
