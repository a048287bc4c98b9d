#pragma once

#include "models/order_item_model/order_item_model.h"

#include <QList>
#include <QString>

namespace velto::add_item_parts {

// What the lines of the cart cost together.
inline double cartTotal(const QList<OrderItemModel>& cart) {
  double total = 0;
  for (const OrderItemModel& line : cart) {
    total += line.price * static_cast<double>(line.quantity);
  }
  return total;
}

// How many items the cart holds: every line's quantity together.
inline qint64 cartUnits(const QList<OrderItemModel>& cart) {
  qint64 units = 0;
  for (const OrderItemModel& line : cart) {
    units += line.quantity;
  }
  return units;
}

// How many of the pricing `pricingId` the cart holds.
inline qint64 cartQuantity(const QList<OrderItemModel>& cart, qint64 pricingId) {
  const QString id = QString::number(pricingId);
  for (const OrderItemModel& line : cart) {
    if (line.id == id) {
      return line.quantity;
    }
  }
  return 0;
}

}  // namespace velto::add_item_parts
