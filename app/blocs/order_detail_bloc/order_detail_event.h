#pragma once

#include "enums/order_status.h"
#include "models/order_item_model/order_item_model.h"
#include "models/order_model/order_creation.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace velto {

// Create an order from the add-order screen's input (passed unchanged to the repository). Its uuid
// is the creation's key: a creation with a key already under way is not sent again.
//
// `earlier` is an earlier attempt of the same cart, under another key, whose outcome is unknown (its
// answer was lost): the server is first asked whether that key made an order. When it did, the
// input goes onto that order (its lines become the input's) instead of making a second one.
struct CreateOrder {
  OrderCreation input;
  std::optional<OrderCreation> earlier{};
  bool operator==(const CreateOrder&) const = default;
};

// Load one order's full detail: from the server, else from the local store.
struct FetchOrderDetails {
  qint64 orderId = 0;
  bool operator==(const FetchOrderDetails&) const = default;
};

// Save the order-details screens' edits. `branchId` is not passed on; `overallNote` is sent as the
// settlement note.
struct UpdateOrder {
  qint64 orderId = 0;
  std::optional<qint64> branchId;
  std::optional<QString> customerName;
  std::optional<QString> description;
  std::optional<QString> address;
  std::optional<QString> phoneNumber;
  std::optional<OrderStatus> status;
  std::optional<QList<qint64>> tableIds;
  std::optional<QList<OrderItemModel>> items;
  std::optional<QString> overallNote;
  std::optional<double> discount;  // rupees with paisa
  bool operator==(const UpdateOrder&) const = default;
};

struct CancelOrder {
  qint64 orderId = 0;
  std::optional<QString> remarks;  // the cancellation reason
  bool operator==(const CancelOrder&) const = default;
};

// Remove one line (its server id) of the order.
struct DeleteItem {
  qint64 orderId = 0;
  qint64 deleteItemId = 0;
  bool operator==(const DeleteItem&) const = default;
};

using OrderDetailEvent = std::variant<CreateOrder, FetchOrderDetails, UpdateOrder, CancelOrder, DeleteItem>;

// "OrderDetailEvent.fetchOrderDetails(orderId: 7)" and the like.
QString toString(const OrderDetailEvent& event);
size_t qHash(const OrderDetailEvent& event, size_t seed = 0);

}  // namespace velto
