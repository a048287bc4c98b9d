#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QPainter;

namespace velto {

// Line icons of the shell (drawer destinations, app-bar actions), drawn from vector outlines on a
// 24-unit grid so they look the same on every machine.
enum class ShellIcon {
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
  Bell,
  Person,
  Store,
  ChevronDown,
  ChevronRight,
  ArrowForward,
  UnfoldMore,
  Calendar,
  Eye,
  EyeOff,
};

class ShellIcons {
 public:
  static void paint(QPainter& painter, ShellIcon icon, const QRectF& rect, const QColor& color);
  static QPixmap pixmap(ShellIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);
  static QIcon icon(ShellIcon icon, const QColor& color, int size = 24);
};

}  // namespace velto
