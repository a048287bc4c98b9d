/*
 * Paints a flat icon with a round highlight and keeps its accessible name in step with the icon.
 * The constructor and setAppIcon both go through applyDefaultName, which uses m_defaultName to
 * tell a name it set itself from one given by the caller.
 */
#include "widgets/icon_button.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"

#include <QPainter>

namespace velto {

IconButton::IconButton(AppIcon icon, QColor color, int iconSize, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color), m_iconSize(iconSize) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // Needs m_iconSize, which is already initialised here: an icon of 20 gives a button of 36 by 36.
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_Hover);
  a11y::activateOnEnter(this);
  a11y::takeKeyboardOnPress(this);
  applyDefaultName();
}

QString IconButton::defaultName(AppIcon icon) {
  switch (icon) {
    case AppIcon::Close:
      return QStringLiteral("Close");
    case AppIcon::Visibility:
      return QStringLiteral("Show password");
    case AppIcon::VisibilityOff:
      return QStringLiteral("Hide password");
    case AppIcon::ChevronLeft:
      return QStringLiteral("Previous");
    case AppIcon::ChevronRight:
      return QStringLiteral("Next");
    case AppIcon::Search:
      return QStringLiteral("Search");
    case AppIcon::Delete:
      return QStringLiteral("Delete");
    case AppIcon::Calendar:
    case AppIcon::CalendarMonth:
    case AppIcon::DateRange:
      return QStringLiteral("Pick a date");
    case AppIcon::Today:
      return QStringLiteral("Today");
    default:
      break;
  }
  return {};
}

void IconButton::applyDefaultName() {
  // A name the caller gave stays; the icon's own name follows the icon.
  if (accessibleName().isEmpty() || accessibleName() == m_defaultName) {
    m_defaultName = defaultName(m_icon);
    setAccessibleName(m_defaultName);
  }
}

void IconButton::setAppIcon(AppIcon icon) {
  m_icon = icon;
  applyDefaultName();
  update();
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown() || underMouse() || hasFocus()) {
    painter.setPen(Qt::NoPen);
    // A pressed button gets the stronger tint; hover and keyboard focus share the weaker one.
    painter.setBrush(AppTheme::shadow(isDown() ? 30 : 14));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  // Used for both axes because the button is square: (36 - 20) / 2 leaves 8 pixels around the
  // icon.
  const qreal offset = (width() - m_iconSize) / 2.0;
  AppIcons::paint(painter, m_icon, QRectF(offset, offset, m_iconSize, m_iconSize),
                  isEnabled() ? m_color : AppTheme::faintText);
  if (hasFocus()) {
    a11y::paintFocusRing(painter, QRectF(rect()), width() / 2.0);
  }
}

}  // namespace velto
