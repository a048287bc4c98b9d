#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QWidget>

namespace velto {

// A scroll area with no frame and the content as wide as the area. It takes no focus itself: Tab
// goes to the controls inside and the area follows the focus.
inline QScrollArea* framelessScrollArea(QWidget* parent = nullptr) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  return scroll;
}

// A frameless scroll area for a column of rows or controls: no horizontal bar.
inline QScrollArea* verticalScrollArea(QWidget* parent) {
  QScrollArea* scroll = framelessScrollArea(parent);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

}  // namespace velto
