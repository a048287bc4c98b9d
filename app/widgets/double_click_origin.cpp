/*
 * Compares the timestamps of a widget's mouse events with the platform's double-click interval.
 */
#include "widgets/double_click_origin.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace velto {

void DoubleClickOrigin::pressed(const QMouseEvent* event) { m_lastPressAt = event->timestamp(); }

bool DoubleClickOrigin::continuesPress(const QMouseEvent* event) const {
  const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  const quint64 at = event->timestamp();
  // The order test comes first because the unsigned subtraction would wrap for an earlier event.
  return m_lastPressAt && at >= *m_lastPressAt && at - *m_lastPressAt <= interval;
}

}  // namespace velto
