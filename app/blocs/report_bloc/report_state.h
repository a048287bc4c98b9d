#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/order_overview_model/order_overview_model.h"
#include "models/report_model/report_model.h"
#include "models/report_model/turnover_insight_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

using ReportInitial = Marker<"ReportState.initial">;

struct ReportLoading {
  ReportInput input;

  bool operator==(const ReportLoading&) const = default;
  QString toString() const { return textForm("ReportState.loading", {{"input", input.toString()}}); }
};

// The report of one input, both lists in ascending order of their interval. `loadFailed`: some of
// its figures could not be loaded (offline, a failed request or an unreadable answer), so an empty
// report is not an empty range.
struct ReportSuccess {
  ReportInput input;
  QList<OrderOverviewModel> ordersOverview;
  QList<SalesOverviewModel> salesOverview;
  std::optional<TurnoverInsightModel> turnoverInsight;
  bool loadFailed = false;

  bool hasData() const { return !ordersOverview.isEmpty() || !salesOverview.isEmpty() || turnoverInsight.has_value(); }

  bool operator==(const ReportSuccess&) const = default;
  QString toString() const {
    return textForm("ReportState.success", {{"input", input.toString()},
                                            {"ordersOverview", ordersOverview},
                                            {"salesOverview", salesOverview},
                                            {"turnoverInsight", turnoverInsight},
                                            {"loadFailed", loadFailed}});
  }
};

struct ReportError {
  ReportInput input;
  QString message;

  bool operator==(const ReportError&) const = default;
  QString toString() const {
    return textForm("ReportState.error", {{"input", input.toString()}, {"message", message}});
  }
};

using ReportState = std::variant<ReportInitial, ReportLoading, ReportSuccess, ReportError>;

inline QString toString(const ReportState& value) { return alternativeText(value); }

}  // namespace velto
