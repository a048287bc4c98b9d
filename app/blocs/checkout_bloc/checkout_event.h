#pragma once

#include "blocs/marker_states.h"
#include "models/bill_model/checkout_models.h"

#include <QString>

#include <variant>

namespace velto {

// A buyer field changed: the four texts as typed, untrimmed.
struct CheckoutUpdateBuyerInfo {
  CheckoutBuyerInfoViewModel info;
  bool operator==(const CheckoutUpdateBuyerInfo&) const = default;
};

// A payment method was chosen ("Cash", "Card", "Bank Transfer"); every method but "Cash" is digital.
struct CheckoutUpdatePaymentMethod {
  QString method;
  bool isDigital = false;
  bool operator==(const CheckoutUpdatePaymentMethod&) const = default;
};

// "Finalize & Issue Bill".
using CheckoutFinalizeBill = Marker<"CheckoutEvent.finalizeBill">;

using CheckoutEvent = std::variant<CheckoutUpdateBuyerInfo, CheckoutUpdatePaymentMethod, CheckoutFinalizeBill>;

}  // namespace velto
