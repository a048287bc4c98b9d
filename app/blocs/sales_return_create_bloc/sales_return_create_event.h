/*
 * Defines the one event of credit note creation; the variant form lets further events join it.
 */
#pragma once

#include "core/bloc/bloc_text.h"
#include "models/bill_model/sales_return_input.h"

#include <QString>

#include <variant>

namespace velto {

struct SubmitSalesReturn {
  CreateSalesReturnInput input;

  bool operator==(const SubmitSalesReturn&) const = default;
  QString toString() const { return textForm("SalesReturnCreateEvent.submitReturn", {{"input", input.toString()}}); }
};

using SalesReturnCreateEvent = std::variant<SubmitSalesReturn>;

}  // namespace velto
