#pragma once

#include "models/order_model/order_model.h"

#include <QString>
#include <QtGlobal>

#include <variant>

namespace velto {

// Load today's orders of a branch (the dashboard, the order card, the order-details and add-order
// screens).
struct FetchOrders {
  qint64 branchId = 0;
  bool operator==(const FetchOrders&) const = default;
};

// One order that arrived on the branch's live update stream (sent by OrderBloc itself).
struct OrderUpdated {
  OrderModel order;
  bool operator==(const OrderUpdated&) const = default;
};

using OrderEvent = std::variant<FetchOrders, OrderUpdated>;

// "OrderEvent.fetch(branchId: 3)", "OrderEvent.orderUpdated(order: OrderModel(...))".
QString toString(const OrderEvent& event);
size_t qHash(const OrderEvent& event, size_t seed = 0);

}  // namespace velto
