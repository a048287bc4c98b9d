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

}  // namespace velto
