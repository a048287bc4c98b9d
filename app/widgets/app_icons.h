#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <functional>

class QLabel;
class QPainter;
class QWidget;

namespace velto {

// The application's one icon set, drawn in code on a 24-unit grid so it looks the same on every
// machine. Screens and the shell draw every mark from here.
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
  // Marks of lists, forms and buttons.
  Plus,
  Minus,
  Check,
  CheckCircleOutline,
  WarningOutline,
  InfoOutline,
  ArrowBack,
  ChevronDown,
  UnfoldMore,
  Edit,
  More,
  Refresh,
  Sync,
  Upload,
  Camera,
  Pin,
  Image,
  ImageOff,
  Folder,
  Table,
  Chair,
  Box,
  Food,
  Receipt,
  Person,
  Pan,
  Phone,
  Location,
  Cash,
  Card,
  Bank,
  Wallet,
  Store,
  Bell,
  Print,
  Copy,
  // Destinations of the drawer.
  Orders,
  Categories,
  Products,
  Collections,
  Menu,
  Properties,
  Stock,
  FinanceReports,
  BillHistory,
  Reports,
  Finance,
  MaterializedView,
  ActivityLog,
  Management,
  Members,
  Domains,
  BranchSettings,
  PosMode,
  ApplyBilling,
  // Other names of the same drawings.
  Eye = Visibility,
  EyeOff = VisibilityOff,
};

class AppIcons {
 public:
  // Paints `icon` into `rect` (drawn on a 24-unit grid scaled to the rect).
  // `glyph` is the colour of the mark inside the filled icons (check, error, info, warning).
  static void paint(QPainter& painter, AppIcon icon, const QRectF& rect, const QColor& color,
                    const QColor& glyph = Qt::white);
  static QPixmap pixmap(AppIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);
  static QIcon icon(AppIcon icon, const QColor& color, int size = 24);
  // A transparent size × size pixmap (logical pixels) at the pixel ratio, drawn by `paint` into
  // (0, 0, size, size).
  static QPixmap painted(int size, qreal devicePixelRatio, const std::function<void(QPainter&, const QRectF&)>& paint);
  // A label of fixed size × size showing `pixmap`.
  static QLabel* label(const QPixmap& pixmap, int size, QWidget* parent);
  // A label of fixed size × size showing `icon` in `color`.
  static QLabel* label(AppIcon icon, int size, const QColor& color, QWidget* parent);
};

}  // namespace velto
