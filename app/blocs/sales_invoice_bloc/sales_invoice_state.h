/*
 * Describes the sales-invoice register as one of four states. A variant keeps only its current
 * alternative, so loading and error carry their own copy of the rows: once success is replaced,
 * its list is gone. shownInvoices then finds the rows whichever state is current. QList shares its
 * data between copies, so handing the rows on is cheap.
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

using SalesInvoiceInitial = Marker<"SalesInvoiceState.initial">;

// A fetch under way; the rows of the last success stay on show meanwhile.
struct SalesInvoiceLoading {
  QList<BillSummaryModel> currentInvoices;
  GetBillsInput currentInput;

  bool operator==(const SalesInvoiceLoading&) const = default;
  QString toString() const {
    return textForm("SalesInvoiceState.loading",
                    {{"currentInvoices", currentInvoices}, {"currentInput", currentInput.toString()}});
  }
};

struct SalesInvoiceSuccess {
  QList<BillSummaryModel> invoices;
  GetBillsInput input;
  // True unless set, so a success built without it says there is nothing more to load.
  bool hasReachedMax = true;

  bool operator==(const SalesInvoiceSuccess&) const = default;
  QString toString() const {
    return textForm("SalesInvoiceState.success",
                    {{"invoices", invoices}, {"input", input.toString()}, {"hasReachedMax", hasReachedMax}});
  }
};

// Carries the rows as well as the message, so a failed fetch need not empty the list on show.
struct SalesInvoiceError {
  QString message;
  QList<BillSummaryModel> currentInvoices;
  GetBillsInput currentInput;
  // A flag apart from the message, so this case can be told without reading the text.
  bool branchNotFound = false;

  bool operator==(const SalesInvoiceError&) const = default;
  QString toString() const {
    return textForm("SalesInvoiceState.error", {{"message", message},
                                                {"currentInvoices", currentInvoices},
                                                {"currentInput", currentInput.toString()},
                                                {"branchNotFound", branchNotFound}});
  }
};

using SalesInvoiceState =
    std::variant<SalesInvoiceInitial, SalesInvoiceLoading, SalesInvoiceSuccess, SalesInvoiceError>;

// The rows a register shows for a state: those of the last success while loading or failed.
QList<BillSummaryModel> shownInvoices(const SalesInvoiceState& state);

}  // namespace velto
