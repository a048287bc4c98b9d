/*
 * Draws a bordered field with a text and a calendar icon, and passes each click to the handler
 * given at construction. The button base class supplies the text and the click.
 */
#include "widgets/custom_date_picker.h"

#include "themes/app_theme.h"
#include "widgets/app_icons.h"

#include <QPainter>

namespace velto {

CustomDatePicker::CustomDatePicker(QString text, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), m_onTap(std::move(onTap)) {
  setText(std::move(text));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(44);
  setAttribute(Qt::WA_Hover);
  setFont(AppTheme::font(14));
  connect(this, &QAbstractButton::clicked, this, [this] {
    // An empty handler is allowed; the click then has no effect here.
    if (m_onTap) {
      m_onTap();
    }
  });
}

void CustomDatePicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(underMouse() ? AppTheme::inputBorderFocused : AppTheme::inputBorder, 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::inputRadius, AppTheme::inputRadius);
  const int iconSize = 20;
  // The text gives up 42 pixels on the right: 12 of margin, 20 of icon and a gap of 10. At a width
  // of 240 it runs from 14 to 198 and the icon from 208 to 228.
  const QRectF textRect(14, 0, width() - 14 - iconSize - 22, height());
  painter.setPen(AppTheme::onSurface);
  painter.setFont(font());
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, qRound(textRect.width())));
  AppIcons::paint(painter, AppIcon::Calendar,
                  QRectF(width() - iconSize - 12, (height() - iconSize) / 2.0, iconSize, iconSize),
                  AppTheme::mutedText);
}

}  // namespace velto
