#pragma once

#include <QtGlobal>

#include <optional>

class QMouseEvent;

namespace velto {

// Tells the second press of a double click on a widget from a stray one. The window system delivers
// the second press of a double click to whatever is under the pointer then; when the first press
// opened a page, a sheet or a dialog there, that new widget takes a press nobody aimed at it. A
// widget that keeps one of these notes its presses, and acts on a double click only when it took
// the first press of it too.
class DoubleClickOrigin {
 public:
  // From the widget's mousePressEvent.
  void pressed(const QMouseEvent* event);
  // From the widget's mouseDoubleClickEvent: whether this widget took the double click's first press.
  bool continuesPress(const QMouseEvent* event) const;

 private:
  std::optional<quint64> m_lastPressAt;
};

}  // namespace velto
