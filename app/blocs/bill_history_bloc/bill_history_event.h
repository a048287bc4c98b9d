#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/bill_model/billing_inputs.h"

#include <QString>

#include <variant>

namespace velto {

// A page of the branch's bills: appended to the rows loaded so far when `isLoadMore`, else in their
// place.
struct FetchBills {
  qint64 branchId = 0;
  GetBillsInput input;
  bool isLoadMore = false;

  bool operator==(const FetchBills&) const = default;
  QString toString() const {
    return textForm("BillHistoryEvent.fetchBills",
                    {{"branchId", branchId}, {"input", input}, {"isLoadMore", isLoadMore}});
  }
};

using ClearBillHistory = Marker<"BillHistoryEvent.clear">;

using BillHistoryEvent = std::variant<FetchBills, ClearBillHistory>;

inline QString toString(const BillHistoryEvent& value) { return alternativeText(value); }

}  // namespace velto
