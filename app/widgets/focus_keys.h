#pragma once

#include "widgets/order_ui.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>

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

// The first visible, enabled Tab stop under `root` that `matches`, else the first such stop at all;
// null when `root` has none. For handing the keyboard to a rebuilt control's successor.
inline QWidget* tabStopOrFirst(const QWidget* root, const std::function<bool(const QWidget*)>& matches) {
  QWidget* first = nullptr;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)) {
      continue;
    }
    if (matches && matches(widget)) {
      return widget;
    }
    if (!first) {
      first = widget;
    }
  }
  return first;
}

}  // namespace velto::order_ui
