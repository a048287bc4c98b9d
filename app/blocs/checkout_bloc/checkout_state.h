#pragma once

#include "blocs/marker_states.h"
#include "enums/invoice_type.h"
#include "models/bill_model/bill_model.h"
#include "models/bill_model/checkout_models.h"

#include <QString>

#include <variant>

namespace velto {

// The form: what the cashier entered and the amounts and invoice type the billing rules give.
struct CheckoutEditing {
  CheckoutBuyerInfoViewModel buyerInfo;
  CheckoutPaymentViewModel payment;
  CheckoutDiscountViewModel discount;
  BillSummaryViewModel summary;
  bool isVatInclusive = false;
  double taxRate = 0;  // percent: 13 or 0
  InvoiceType invoiceType = InvoiceType::abbreviatedVat;
  bool forceStandardInvoice = false;  // taxable amount above 10,000: the buyer's name is required

  bool operator==(const CheckoutEditing&) const = default;
};

// The bill is being created.
using CheckoutProcessing = Marker<"CheckoutState.processing">;

// The bill exists: its document and the bill as the server holds it. Final.
struct CheckoutSuccess {
  BillPreviewViewModel bill;
  BillModel rawBill;
  bool operator==(const CheckoutSuccess&) const = default;
};

// Creating the bill failed; the form comes back at once.
using CheckoutError = MessageState<"CheckoutState.error">;

using CheckoutState = std::variant<CheckoutEditing, CheckoutProcessing, CheckoutSuccess, CheckoutError>;

// Diagnostics text such as "CheckoutState.processing()" (amounts and ids only, never buyer details).
QString toString(const CheckoutState& state);

}  // namespace velto
