/*
 * Describes the sales-return register as one of four states. Replacing a state discards its
 * fields, so the rows must be handed from success to loading, and from there to success or error,
 * to stay available. shownReturns hides the differing field names from its callers. Copies of a
 * QList share their data until one is changed, so this costs little.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/bill_model/billing_inputs.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using SalesReturnInitial = Marker<"SalesReturnState.initial">;

// A fetch under way; the rows of the last success stay on show meanwhile.
struct SalesReturnLoading {
  QList<BillSummaryModel> currentReturns;
  GetBillsInput currentInput;

  bool operator==(const SalesReturnLoading&) const = default;
  QString toString() const {
    return textForm("SalesReturnState.loading",
                    {{"currentReturns", currentReturns}, {"currentInput", currentInput.toString()}});
  }
};

struct SalesReturnSuccess {
  QList<BillSummaryModel> returns;
  GetBillsInput input;
  // Defaults to true: whoever builds a success with more rows to come must set it to false.
  bool hasReachedMax = true;

  bool operator==(const SalesReturnSuccess&) const = default;
  QString toString() const {
    return textForm("SalesReturnState.success",
                    {{"returns", returns}, {"input", input.toString()}, {"hasReachedMax", hasReachedMax}});
  }
};

// Holds rows beside the message, so the list can stay on show after a failed fetch.
struct SalesReturnError {
  QString message;
  QList<BillSummaryModel> currentReturns;
  GetBillsInput currentInput;
  // False unless set; it marks this case for code, while the message is text to show.
  bool branchNotFound = false;

  bool operator==(const SalesReturnError&) const = default;
  QString toString() const {
    return textForm("SalesReturnState.error", {{"message", message},
                                               {"currentReturns", currentReturns},
                                               {"currentInput", currentInput.toString()},
                                               {"branchNotFound", branchNotFound}});
  }
};

using SalesReturnState = std::variant<SalesReturnInitial, SalesReturnLoading, SalesReturnSuccess, SalesReturnError>;

// The rows a register shows for a state: those of the last success while loading or failed.
QList<BillSummaryModel> shownReturns(const SalesReturnState& state);

}  // namespace velto
