/*
 * Defines the print request of the bill preview: the bill as currently shown and the printer to
 * use.
 */
#pragma once

#include "models/bill_model/checkout_models.h"
#include "models/printer_model/printer_model.h"

#include <variant>

namespace velto {

struct PrintBillRequested {
  BillPreviewViewModel currentBill;
  PrinterModel printer;
  bool operator==(const PrintBillRequested&) const = default;
};

using BillPreviewEvent = std::variant<PrintBillRequested>;

}  // namespace velto
