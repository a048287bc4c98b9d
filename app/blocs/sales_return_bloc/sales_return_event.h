/*
 * Defines what the sales-return register can be asked: to fetch a branch's credit notes for one
 * input, or to clear.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/bill_model/billing_inputs.h"

#include <QString>

#include <variant>

namespace velto {

struct FetchSalesReturns {
  qint64 branchId = 0;
  GetBillsInput input;
  bool isLoadMore = false;

  // Equality covers isLoadMore too, so a fetch with it set differs from the same fetch without it.
  bool operator==(const FetchSalesReturns&) const = default;
  QString toString() const {
    return textForm("SalesReturnEvent.fetchReturns",
                    {{"branchId", branchId}, {"input", input.toString()}, {"isLoadMore", isLoadMore}});
  }
};

using ClearSalesReturns = Marker<"SalesReturnEvent.clear">;

using SalesReturnEvent = std::variant<FetchSalesReturns, ClearSalesReturns>;

}  // namespace velto
