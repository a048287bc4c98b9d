#pragma once

#include "blocs/marker_states.h"
#include "models/bill_model/checkout_models.h"
#include "models/printer_model/printer_model.h"

#include <QString>

#include <variant>

namespace velto {

// The starting state, and the state after every outcome.
using BillPreviewInitial = Marker<"BillPreviewState.initial">;

// The invoice is being laid out and the print recorded on the server.
using BillPreviewLoading = Marker<"BillPreviewState.loading">;

// The server counted the print: `updatedBill` carries its copy count, QR data and CBMS state.
// `confirmed`: the printer confirmed the job; else it was sent to a printer that does not answer
// status requests, and may not have printed.
struct BillPreviewSuccess {
  BillPreviewViewModel updatedBill;
  PrinterModel printer;
  bool confirmed = true;
  bool operator==(const BillPreviewSuccess&) const = default;
};

struct BillPreviewError {
  QString error;
  bool operator==(const BillPreviewError&) const = default;
};

using BillPreviewState = std::variant<BillPreviewInitial, BillPreviewLoading, BillPreviewSuccess, BillPreviewError>;

}  // namespace velto
