#pragma once

#include "models/order_item_model/order_item_model.h"
#include "widgets/order_ui.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QWidget>

namespace velto::add_item_parts {

// The focus key of the control under `root` that holds the focus; empty when none does.
inline QString addItemFocusedKey(QWidget* root) {
  QWidget* focused = QApplication::focusWidget();
  if (!root || !focused || !root->isAncestorOf(focused)) {
    return {};
  }
  return focused->property(order_ui::kFocusKey).toString();
}

// Gives the focus back to the enabled control under `root` with the focus key `key`.
inline void restoreAddItemFocus(QWidget* root, const QString& key) {
  if (!root || key.isEmpty()) {
    return;
  }
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (widget->property(order_ui::kFocusKey).toString() == key && widget->isEnabled()) {
      widget->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// What the lines of the cart cost together.
inline double cartTotal(const QList<OrderItemModel>& cart) {
  double total = 0;
  for (const OrderItemModel& line : cart) {
    total += line.price * static_cast<double>(line.quantity);
  }
  return total;
}

}  // namespace velto::add_item_parts
