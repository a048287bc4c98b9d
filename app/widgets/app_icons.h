#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;

namespace velto {

// The kit's line icons, drawn in code so they look the same on every machine.
enum class AppIcon {
  CheckCircle,
  Error,
  Info,
  Warning,
  Close,
  Visibility,
  VisibilityOff,
  Calendar,
  Search,
  SearchOff,
  ShoppingBasket,
  ChevronLeft,
  ChevronRight,
  ArrowForward,
  Today,
  History,
  DateRange,
  CalendarMonth,
  Delete,
};

class AppIcons {
 public:
  // Paints `icon` into `rect` (drawn on a 24-unit grid scaled to the rect).
  // `glyph` is the colour of the mark inside the filled icons (check, error, info, warning).
  static void paint(QPainter& painter, AppIcon icon, const QRectF& rect, const QColor& color,
                    const QColor& glyph = Qt::white);
  static QPixmap pixmap(AppIcon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);
  static QIcon icon(AppIcon icon, const QColor& color, int size = 24);
};

}  // namespace velto
