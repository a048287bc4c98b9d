#include "widgets/icon_button.h"

#include <QPainter>

namespace velto {

IconButton::IconButton(AppIcon icon, QColor color, int iconSize, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color), m_iconSize(iconSize) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_Hover);
}

void IconButton::setAppIcon(AppIcon icon) {
  m_icon = icon;
  update();
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown() || underMouse() || hasFocus()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, isDown() ? 30 : 14));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  const qreal offset = (width() - m_iconSize) / 2.0;
  AppIcons::paint(painter, m_icon, QRectF(offset, offset, m_iconSize, m_iconSize), isEnabled() ? m_color : QColor(0xBDBDBD));
}

}  // namespace velto
