#pragma once

#include "models/order_detail_model/order_detail_model.h"

#include <QString>

#include <variant>

namespace velto {

struct OrderDetailInitial {
  bool operator==(const OrderDetailInitial&) const = default;
};

// A creation is under way.
struct OrderCreating {
  bool operator==(const OrderCreating&) const = default;
};

// Any other event is under way.
struct OrderDetailLoading {
  bool operator==(const OrderDetailLoading&) const = default;
};

// An order was created; `orderId` is the id the repository returned, as text.
struct OrderCreateSuccess {
  QString orderId;
  bool operator==(const OrderCreateSuccess&) const = default;
};

struct OrderDetailLoaded {
  OrderDetailModel order;
  bool operator==(const OrderDetailLoaded&) const = default;
};

// An update, cancellation or line removal succeeded; `message` is the repository's.
struct StatusUpdateSuccess {
  QString message;
  bool operator==(const StatusUpdateSuccess&) const = default;
};

struct OrderDetailError {
  QString message;
  bool operator==(const OrderDetailError&) const = default;
};

using OrderDetailState = std::variant<OrderDetailInitial, OrderCreating, OrderDetailLoading, OrderCreateSuccess,
                                      OrderDetailLoaded, StatusUpdateSuccess, OrderDetailError>;

// "OrderDetailState.statusUpdateSuccess(message: ...)" and the like.
QString toString(const OrderDetailState& state);
size_t qHash(const OrderDetailState& state, size_t seed = 0);

}  // namespace velto
