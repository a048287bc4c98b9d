/*
 * Ties the JSON keys of a sales return and of its lines to their struct members, one table per
 * record, which the macros at the end take as the records' field lists. A key's wrapper says
 * whether it must be present, may be absent or falls back to a default.
 */
#include "models/bill_model/sales_return_input.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

const auto kSalesReturnLineFields = std::make_tuple(json::optional("lineId", &SalesReturnLineInput::lineId),
                                                    json::required("returnQty", &SalesReturnLineInput::returnQty),
                                                    json::required("productName", &SalesReturnLineInput::productName),
                                                    json::required("unitPrice", &SalesReturnLineInput::unitPrice));

// `lines` is a plain list with no absent state, so it is defaulted: a missing list reads as an
// empty one. The members marked optional are the ones held in std::optional.
const auto kSalesReturnInputFields =
    std::make_tuple(json::required("billId", &CreateSalesReturnInput::billId),
                    json::required("reason", &CreateSalesReturnInput::reason),
                    json::optional("discountAmount", &CreateSalesReturnInput::discountAmount),
                    json::optional("discountRate", &CreateSalesReturnInput::discountRate),
                    json::optional("remarks", &CreateSalesReturnInput::remarks),
                    json::defaulted("lines", &CreateSalesReturnInput::lines),
                    json::required("idempotencyKey", &CreateSalesReturnInput::idempotencyKey),
                    json::optional("branchId", &CreateSalesReturnInput::branchId));

}  // namespace

VELTO_RECORD_FIELDS(SalesReturnLineInput, kSalesReturnLineFields)

VELTO_RECORD_FIELDS(CreateSalesReturnInput, kSalesReturnInputFields)

}  // namespace velto
