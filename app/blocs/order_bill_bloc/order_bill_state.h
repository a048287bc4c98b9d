#pragma once

#include "blocs/marker_states.h"
#include "models/bill_model/bill_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Nothing asked yet.
using OrderBillInitial = Marker<"OrderBillState.initial">;

// A lookup or a cancellation is running. Every state but the initial one carries `orderUuid`, the
// order (by its uuid) that the request it answers was about.
struct OrderBillLoading {
  QString orderUuid{};
  bool operator==(const OrderBillLoading&) const = default;
};

// The server's answer for the order asked for last: its bill, or none when the server said that the
// order has no bill. Only this state without a bill may offer checkout.
struct OrderBillLoaded {
  std::optional<BillModel> bill;
  QString orderUuid{};
  bool operator==(const OrderBillLoaded&) const = default;
};

// The bill as the server returned it after cancelling (followed at once by OrderBillLoaded with it).
struct OrderBillCancelSuccess {
  BillModel bill;
  QString orderUuid{};
  bool operator==(const OrderBillCancelSuccess&) const = default;
};

// A cancellation failed.
struct OrderBillError {
  QString message;
  QString orderUuid{};
  bool operator==(const OrderBillError&) const = default;
};

// The lookup failed (no connection, server error, expired sign-in): whether the order has a bill is
// unknown, so neither checkout nor the bill's actions may be offered. A new FetchBillForOrder retries.
struct OrderBillFetchFailed {
  QString message;
  QString orderUuid{};
  bool operator==(const OrderBillFetchFailed&) const = default;
};

using OrderBillState = std::variant<OrderBillInitial, OrderBillLoading, OrderBillLoaded, OrderBillCancelSuccess,
                                    OrderBillError, OrderBillFetchFailed>;

// Diagnostics text such as "OrderBillState.loaded(bill: 12)" (ids only).
QString toString(const OrderBillState& state);

// Whether the state says the server answered that the order has no bill.
bool orderHasNoBill(const OrderBillState& state);
// The uuid of the order a state is about (empty for the initial state).
QString orderUuidOf(const OrderBillState& state);

}  // namespace velto
