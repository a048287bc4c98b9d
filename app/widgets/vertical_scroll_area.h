#pragma once

#include <QScrollArea>
#include <QWidget>

namespace velto {

// A scroll area with no frame and the content as wide as the area. It takes no focus itself: Tab
// goes to the controls inside and the area follows the focus, also when the keyboard comes in
// from outside it (Tab round from a sheet's last button to the area's first control).
QScrollArea* framelessScrollArea(QWidget* parent = nullptr);

// A frameless scroll area for a column of rows or controls: no horizontal bar.
inline QScrollArea* verticalScrollArea(QWidget* parent) {
  QScrollArea* scroll = framelessScrollArea(parent);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

// Scrolls `scroll` so that `shown`, a control of its content, ends above `clearBottom` (a height in
// the viewport): what a floating button over the area's foot would cover is scrolled up from under it.
void scrollAbove(QScrollArea* scroll, const QWidget* shown, int clearBottom);

}  // namespace velto
