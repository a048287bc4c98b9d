#pragma once

#include "blocs/marker_states.h"
#include "models/order_model/order_model.h"
#include "models/order_overview_model/order_overview_model.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace velto {

using OrderInitial = Marker<"OrderState.initial">;
using OrderLoading = Marker<"OrderState.loading">;

// Today's orders of one branch, in the repository's order, with live updates replaced in place and
// new orders at the front. `branchId` names the branch the list belongs to.
struct OrderLoaded {
  QList<OrderModel> orders;
  std::optional<OrderOverviewModel> orderOverview;
  std::optional<SalesOverviewModel> salesOverview;
  bool isRefreshing = false;  // a refetch of the same branch is under way
  QList<qint64> selectedOrderTypeIds;
  QList<qint64> selectedTableIds;
  qint64 branchId = 0;

  bool operator==(const OrderLoaded&) const = default;
  // A copy with new orders and/or a new refreshing flag; every other field is kept.
  OrderLoaded copyWith(std::optional<QList<OrderModel>> newOrders,
                       std::optional<bool> newIsRefreshing = std::nullopt) const {
    OrderLoaded copy = *this;
    if (newOrders) {
      copy.orders = std::move(*newOrders);
    }
    if (newIsRefreshing) {
      copy.isRefreshing = *newIsRefreshing;
    }
    return copy;
  }
};

using OrderError = MessageState<"OrderState.error">;

using OrderState = std::variant<OrderInitial, OrderLoading, OrderLoaded, OrderError>;

// "OrderState.loaded(orders: [...], orderOverview: ..., ...)".
QString toString(const OrderState& state);
size_t qHash(const OrderState& state, size_t seed = 0);

}  // namespace velto
