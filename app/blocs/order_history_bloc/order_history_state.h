#pragma once

#include "models/order_model/order_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

struct OrderHistoryInitial {
  bool operator==(const OrderHistoryInitial&) const = default;
};

struct OrderHistoryLoading {
  bool operator==(const OrderHistoryLoading&) const = default;
};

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

struct OrderHistoryError {
  QString message;
  bool operator==(const OrderHistoryError&) const = default;
};

using OrderHistoryState = std::variant<OrderHistoryInitial, OrderHistoryLoading, OrderHistoryLoaded, OrderHistoryError>;

// "OrderHistoryState.loaded(orders: [...], isRefreshing: false)".
QString toString(const OrderHistoryState& state);
size_t qHash(const OrderHistoryState& state, size_t seed = 0);

}  // namespace velto
