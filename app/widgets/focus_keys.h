#pragma once

#include "widgets/order_ui.h"

#include <QApplication>
#include <QString>
#include <QWidget>

namespace velto::order_ui {

// The focus key (`kFocusKey`) of the control under `root` that holds the keyboard focus; empty when
// none does. Taken before a rebuild, given to `restoreFocus` after it.
inline QString focusedKey(const QWidget* root) {
  QWidget* focused = QApplication::focusWidget();
  if (!root || !focused || !root->isAncestorOf(focused)) {
    return {};
  }
  return focused->property(kFocusKey).toString();
}

// Gives the keyboard focus to the enabled control under `root` that carries the focus key `key`.
inline void restoreFocus(const QWidget* root, const QString& key) {
  if (!root || key.isEmpty()) {
    return;
  }
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (widget->property(kFocusKey).toString() == key && widget->isEnabled()) {
      widget->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

}  // namespace velto::order_ui
