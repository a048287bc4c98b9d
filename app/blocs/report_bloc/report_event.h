/*
 * Carries a report request, with its branch and input, to the report bloc and writes it as text
 * for display.
 */
#pragma once

#include "core/bloc/bloc_text.h"
#include "models/report_model/report_model.h"

#include <QString>

#include <variant>

namespace velto {

// One report request of the report screen.
struct FetchReports {
  qint64 branchId = 0;
  ReportInput input;
  // Chooses the source of the sales figures: billed time series when true, the plain sales
  // overview when false.
  bool hasBillingProfile = false;

  bool operator==(const FetchReports&) const = default;
  QString toString() const {
    return textForm("ReportEvent.fetch",
                    {{"branchId", branchId}, {"input", input.toString()}, {"hasBillingProfile", hasBillingProfile}});
  }
};

using ReportEvent = std::variant<FetchReports>;

inline QString toString(const ReportEvent& value) { return alternativeText(value); }

}  // namespace velto
