#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "core/utils/app_error.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/bill_model/billing_inputs.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using BillHistoryInitial = Marker<"BillHistoryState.initial">;

struct BillHistoryLoading {
  QList<BillSummaryModel> currentBills;  // shown while the page loads
  GetBillsInput currentInput;            // the filter being fetched

  bool operator==(const BillHistoryLoading&) const = default;
  QString toString() const {
    return textForm("BillHistoryState.loading", {{"currentBills", currentBills}, {"currentInput", currentInput}});
  }
};

struct BillHistorySuccess {
  QList<BillSummaryModel> bills;  // every row loaded so far, in the order received
  GetBillsInput input;            // the filter of the last page fetched
  bool hasReachedMax = false;     // no further page is expected

  bool operator==(const BillHistorySuccess&) const = default;
  QString toString() const {
    return textForm("BillHistoryState.success", {{"bills", bills}, {"input", input}, {"hasReachedMax", hasReachedMax}});
  }
};

struct BillHistoryError {
  QString message;
  QList<BillSummaryModel> currentBills;
  GetBillsInput currentInput;
  bool branchNotFound = false;
  // The failure's kind and code, for the sentence the screen shows.
  ErrorClass failure = {};

  bool operator==(const BillHistoryError&) const = default;
  QString toString() const {
    return textForm("BillHistoryState.error", {{"message", message},
                                               {"currentBills", currentBills},
                                               {"currentInput", currentInput},
                                               {"branchNotFound", branchNotFound}});
  }
};

using BillHistoryState = std::variant<BillHistoryInitial, BillHistoryLoading, BillHistorySuccess, BillHistoryError>;

inline QString toString(const BillHistoryState& value) { return alternativeText(value); }

}  // namespace velto
