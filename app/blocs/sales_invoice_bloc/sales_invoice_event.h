/*
 * Defines what the sales-invoice register can be asked: to fetch a branch's bills for one input,
 * or to clear.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/bill_model/billing_inputs.h"

#include <QString>

#include <variant>

namespace velto {

struct FetchSalesInvoices {
  qint64 branchId = 0;
  GetBillsInput input;
  bool isLoadMore = false;

  // Compares every field, so two fetches that differ only in isLoadMore are not equal.
  bool operator==(const FetchSalesInvoices&) const = default;
  QString toString() const {
    return textForm("SalesInvoiceEvent.fetchInvoices",
                    {{"branchId", branchId}, {"input", input.toString()}, {"isLoadMore", isLoadMore}});
  }
};

using ClearSalesInvoices = Marker<"SalesInvoiceEvent.clear">;

using SalesInvoiceEvent = std::variant<FetchSalesInvoices, ClearSalesInvoices>;

}  // namespace velto
