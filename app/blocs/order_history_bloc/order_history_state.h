#pragma once

#include "blocs/marker_states.h"
#include "models/order_model/order_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using OrderHistoryInitial = Marker<"OrderHistoryState.initial">;
using OrderHistoryLoading = Marker<"OrderHistoryState.loading">;

struct OrderHistoryLoaded {
  QList<OrderModel> orders;
  bool isRefreshing = false;
  // True once a page came back shorter than a full page: the range holds no further order.
  bool hasReachedMax = true;
  // A further page is being read.
  bool isLoadingMore = false;

  bool operator==(const OrderHistoryLoaded&) const = default;
  // The same orders with a new refreshing flag.
  OrderHistoryLoaded copyWith(bool newIsRefreshing) const {
    return OrderHistoryLoaded{orders, newIsRefreshing, hasReachedMax, isLoadingMore};
  }
};

using OrderHistoryError = MessageState<"OrderHistoryState.error">;

using OrderHistoryState = std::variant<OrderHistoryInitial, OrderHistoryLoading, OrderHistoryLoaded, OrderHistoryError>;

// "OrderHistoryState.loaded(orders: [...], isRefreshing: false)".
QString toString(const OrderHistoryState& state);
size_t qHash(const OrderHistoryState& state, size_t seed = 0);

}  // namespace velto
