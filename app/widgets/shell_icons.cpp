/*
 * Draws the line icons: outline() gives an icon's shapes as SVG elements, svgFor() wraps them in a
 * document with the stroke colour, paint() renders that into a rectangle, and pixmap() and icon()
 * build on paint(). ShellIcon and ShellIcons are aliases, so the members defined here are those of
 * AppIcons. Nothing is cached here: each paint() builds and parses the SVG again.
 */
#include "widgets/shell_icons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace velto {

namespace {

// Coordinates lie in a 24 by 24 box. The shapes carry no colour, line width or fill of their own;
// they inherit these from the svg element in svgFor(). The switch has no default case, so a
// compiler that checks for it can report an enumerator without a shape.
QString outline(ShellIcon icon) {
  switch (icon) {
    case ShellIcon::Orders:
      return "<path d='M6 3h12v18l-3-2-3 2-3-2-3 2z'/><path d='M9 8h6M9 12h6M9 16h3'/>";
    case ShellIcon::Categories:
      return "<rect x='4' y='4' width='6.5' height='6.5' rx='1.5'/><rect x='13.5' y='4' width='6.5' height='6.5' "
             "rx='1.5'/><rect x='4' y='13.5' width='6.5' height='6.5' rx='1.5'/><rect x='13.5' y='13.5' "
             "width='6.5' height='6.5' rx='1.5'/>";
    case ShellIcon::Products:
      return "<path d='M12 3l8 4.5v9L12 21l-8-4.5v-9z'/><path d='M4 7.5l8 4.5 8-4.5M12 12v9'/>";
    case ShellIcon::Collections:
      return "<path d='M12 3l9 5-9 5-9-5z'/><path d='M3 12.5l9 5 9-5'/><path d='M3 16.5l9 5 9-5'/>";
    case ShellIcon::Menu:
      return "<path d='M3 5h6a3 3 0 0 1 3 3v12a2 2 0 0 0-2-2H3z'/><path d='M21 5h-6a3 3 0 0 0-3 3v12a2 2 0 0 1 "
             "2-2h7z'/>";
    case ShellIcon::Properties:
      return "<path d='M3 8h18'/><path d='M6 8l-1.5 12M18 8l1.5 12M8 8v5h8V8'/>";
    case ShellIcon::Stock:
      return "<path d='M3 21V9l9-5 9 5v12'/><path d='M7 21v-8h10v8M7 17h10'/>";
    case ShellIcon::FinanceReports:
      return "<circle cx='12' cy='12' r='9'/><path d='M12 3v9h9'/>";
    case ShellIcon::BillHistory:
      return "<path d='M3.5 12a8.5 8.5 0 1 0 2.6-6.1L3.5 8.5'/><path d='M3.5 3.5v5h5'/><path d='M12 7.5V12l3 3'/>";
    case ShellIcon::Reports:
      return "<path d='M4 20h16'/><rect x='6' y='11' width='3' height='6'/><rect x='11' y='6' width='3' "
             "height='11'/><rect x='16' y='13' width='3' height='4'/>";
    case ShellIcon::Finance:
      // The h.01 line has almost no length; the round stroke caps turn it into a dot about 1.8
      // wide. PosMode draws its keys the same way.
      return "<path d='M4 8V7a2 2 0 0 1 2-2h11v3'/><rect x='3' y='8' width='18' height='12' rx='2'/><path "
             "d='M16 14h.01'/>";
    case ShellIcon::MaterializedView:
      return "<rect x='3' y='4' width='18' height='16' rx='2'/><path d='M3 9h18M3 14.5h18M9 9v11'/>";
    case ShellIcon::ActivityLog:
      return "<path d='M3 12h4l3-7 4 14 3-7h4'/>";
    case ShellIcon::Management:
      return "<rect x='3' y='7' width='18' height='13' rx='2'/><path d='M8 7V5a2 2 0 0 1 2-2h4a2 2 0 0 1 2 "
             "2v2M3 13h18'/>";
    case ShellIcon::Members:
      return "<circle cx='9' cy='8' r='3.5'/><path d='M2.5 20a6.5 6.5 0 0 1 13 0'/><path d='M16 4.5a3.5 3.5 0 0 1 "
             "0 7M18 14.2a6.5 6.5 0 0 1 3.5 5.8'/>";
    case ShellIcon::Domains:
      return "<circle cx='12' cy='12' r='9'/><path d='M3 12h18M12 3a14 14 0 0 1 0 18M12 3a14 14 0 0 0 0 18'/>";
    case ShellIcon::BranchSettings:
      // The circles are unfilled, so a line running through them would show: the first line ends
      // at x = 13, before the ring's left side at 16 - 2.2 = 13.8.
      return "<path d='M4 6h9M19 6h1M4 12h3M13 12h7M4 18h11M21 18h-1'/><circle cx='16' cy='6' r='2.2'/><circle "
             "cx='10' cy='12' r='2.2'/><circle cx='18' cy='18' r='2.2'/>";
    case ShellIcon::PosMode:
      return "<rect x='5' y='3' width='14' height='18' rx='2'/><rect x='8' y='6' width='8' height='4' "
             "rx='0.5'/><path d='M8.5 14h.01M12 14h.01M15.5 14h.01M8.5 17.5h.01M12 17.5h.01M15.5 17.5h.01'/>";
    case ShellIcon::ApplyBilling:
      return "<path d='M12 3l2.6 5.6 6.1.7-4.5 4.2 1.2 6-5.4-3-5.4 3 1.2-6-4.5-4.2 6.1-.7z'/>";
    case ShellIcon::Bell:
      return "<path d='M6 16v-5a6 6 0 0 1 12 0v5l2 2H4z'/><path d='M10 20.5a2 2 0 0 0 4 0'/>";
    case ShellIcon::Person:
      return "<circle cx='12' cy='8' r='4'/><path d='M4 21a8 8 0 0 1 16 0'/>";
    case ShellIcon::Store:
      return "<path d='M4 9l1.5-5h13L20 9'/><path d='M4 9a2.7 2.7 0 0 0 5.3 0 2.7 2.7 0 0 0 5.4 0 2.7 2.7 0 0 0 "
             "5.3 0'/><path d='M5 11v9h14v-9M10 20v-5h4v5'/>";
    case ShellIcon::ChevronDown:
      return "<path d='M6 9l6 6 6-6'/>";
    case ShellIcon::ChevronRight:
      return "<path d='M9 6l6 6-6 6'/>";
    case ShellIcon::ArrowForward:
      return "<path d='M4 12h16M14 6l6 6-6 6'/>";
    case ShellIcon::UnfoldMore:
      return "<path d='M8 9l4-4 4 4M8 15l4 4 4-4'/>";
    case ShellIcon::Calendar:
      return "<rect x='4' y='5' width='16' height='15' rx='2'/><path d='M4 10h16M8 3v4M16 3v4'/>";
    case ShellIcon::Eye:
      return "<path d='M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z'/><circle cx='12' cy='12' r='3'/>";
    case ShellIcon::EyeOff:
      // The same shapes as Eye plus a slash; change both together.
      return "<path d='M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z'/><circle cx='12' cy='12' r='3'/>"
             "<path d='M4 4l16 16'/>";
  }
  // Reached only for a value that is no enumerator; the SVG then has no shapes and nothing is
  // drawn.
  return {};
}

// HexRgb drops the colour's alpha; paint() applies it as opacity instead.
QByteArray svgFor(ShellIcon icon, const QColor& color) {
  return QStringLiteral(
             "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='%1' "
             "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'>%2</svg>")
      .arg(color.name(QColor::HexRgb), outline(icon))
      .toUtf8();
}

}  // namespace

void ShellIcons::paint(QPainter& painter, ShellIcon icon, const QRectF& rect, const QColor& color) {
  QSvgRenderer renderer(svgFor(icon, color));
  painter.save();
  // Multiplying keeps the opacity the caller set: 0.5 on the painter and an alpha of 0.5 give
  // 0.25. The save and restore around it limit the change to this icon.
  painter.setOpacity(painter.opacity() * color.alphaF());
  // The view box is stretched to fill `rect`, so a rectangle that is not square distorts the icon.
  renderer.render(&painter, rect);
  painter.restore();
}

QPixmap ShellIcons::pixmap(ShellIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  // Size 20 at ratio 2 gives 40 by 40 device pixels; once the ratio is set, the painter still
  // works in coordinates from 0 to 20.
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // A new pixmap has undefined contents, so it must be cleared before painting.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, icon, QRectF(0, 0, size, size), color);
  return pixmap;
}

QIcon ShellIcons::icon(ShellIcon icon, const QColor& color, int size) { return QIcon(pixmap(icon, size, color)); }

}  // namespace velto
