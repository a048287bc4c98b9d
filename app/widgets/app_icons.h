#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <functional>

class QLabel;
class QPainter;
class QWidget;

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
  // A transparent size × size pixmap (logical pixels) at the pixel ratio, drawn by `paint` into
  // (0, 0, size, size): the screens' own icon sets paint through it.
  static QPixmap painted(int size, qreal devicePixelRatio, const std::function<void(QPainter&, const QRectF&)>& paint);
  // A label of fixed size × size showing `pixmap`.
  static QLabel* label(const QPixmap& pixmap, int size, QWidget* parent);
};

}  // namespace velto
