#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QWidget>

namespace velto {

// A scroll area for a column of rows or controls: no frame, the content as wide as the area, no
// horizontal bar. It takes no focus itself: Tab goes to the controls inside and the area follows
// the focus.
inline QScrollArea* verticalScrollArea(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

}  // namespace velto
