#pragma once

#include "blocs/marker_states.h"
#include "models/order_detail_model/order_detail_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace velto {

using OrderDetailInitial = Marker<"OrderDetailState.initial">;

// A creation is under way.
using OrderCreating = Marker<"OrderDetailState.creating">;

// Any other event is under way, for the order `orderId`.
struct OrderDetailLoading {
  qint64 orderId = 0;
  bool operator==(const OrderDetailLoading&) const = default;
};

// An order was created; `orderId` is the id the repository returned, as text. `joinedEarlier`: the
// order had been made by an earlier attempt whose answer was lost, and now holds this creation's
// lines.
struct OrderCreateSuccess {
  QString orderId;
  bool joinedEarlier = false;
  bool operator==(const OrderCreateSuccess&) const = default;
};

// The detail read for the order `orderId` (the id it was asked for).
struct OrderDetailLoaded {
  OrderDetailModel order;
  qint64 orderId = 0;
  bool operator==(const OrderDetailLoaded&) const = default;
};

// An update, cancellation or line removal of the order `orderId` succeeded; `message` is the
// repository's.
struct StatusUpdateSuccess {
  QString message;
  qint64 orderId = 0;
  bool operator==(const StatusUpdateSuccess&) const = default;
};

// A request failed; `orderId` is the order it was about (none for a creation). For a creation,
// `unsettledKey` is the creation key whose outcome is now unknown (the attempt that may have made an
// order): the input's, or the earlier attempt's when the input was not sent.
struct OrderDetailError {
  QString message;
  std::optional<qint64> orderId{};
  QString unsettledKey{};
  bool operator==(const OrderDetailError&) const = default;
};

using OrderDetailState = std::variant<OrderDetailInitial, OrderCreating, OrderDetailLoading, OrderCreateSuccess,
                                      OrderDetailLoaded, StatusUpdateSuccess, OrderDetailError>;

// "OrderDetailState.statusUpdateSuccess(message: ..., orderId: ...)" and the like.
QString toString(const OrderDetailState& state);
// The order a state is about: none for the initial state and the creation's states (and a
// creation's error).
std::optional<qint64> orderIdOf(const OrderDetailState& state);
size_t qHash(const OrderDetailState& state, size_t seed = 0);

}  // namespace velto
