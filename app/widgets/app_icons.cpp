/*
 * Draws the app's icons in code instead of loading image files, on a grid of 24 by 24 units
 * stretched to the wanted rectangle. When outline has SVG paths for an icon, paintOutline renders
 * them; otherwise paintDirect draws it with painter calls and hands the plain line marks on to
 * paintMark. AppIcons::paint draws with a caller's painter, while pixmap and the helpers built on
 * it draw into a transparent image first. An icon that no switch names comes out blank, without an
 * error.
 */
#include "widgets/app_icons.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace velto {

namespace {

// Widths are in grid units and grow with the icon: 2.0 is 2 px at a size of 24 and 4 px at 48. The
// round caps also turn a single point or a very short line into a round dot.
QPen stroke(const QColor& color, qreal width = 2.0) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// A path through `points` in straight lines, closed back to the first point when `closed`.
QPainterPath linePath(std::initializer_list<QPointF> points, bool closed = false) {
  // Needs at least one point, since the first is read without a check. A single point gives a path
  // with no lines in it.
  QPainterPath path(*points.begin());
  for (auto point = points.begin() + 1; point != points.end(); ++point) {
    path.lineTo(*point);
  }
  if (closed) {
    path.closeSubpath();
  }
  return path;
}

// The calendars' page with its rings; leaves the painter filling in `color` for the day marks.
void calendarFrame(QPainter& p, const QColor& color) {
  p.setPen(stroke(color, 1.8));
  p.setBrush(Qt::NoBrush);
  // The page spans 3.5 to 20.5 across and 5 to 20.5 down, with its header line at 9.5. The
  // callers' day marks have to fit below that line and inside these edges.
  p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
  p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
  p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
  p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
  // The changed pen and brush needn't be undone here, because paintDirect restores the painter's
  // former state at its end.
  p.setPen(Qt::NoPen);
  p.setBrush(color);
}

// The line marks of lists, forms and buttons: 2-unit round strokes on the 24-unit grid (the
// painter is already scaled to it).
void paintMark(QPainter& p, AppIcon icon, const QColor& color) {
  // This pen and the empty brush serve every mark below except More, which switches to filled
  // dots.
  p.setPen(stroke(color, 2.0));
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case AppIcon::Plus:
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case AppIcon::Minus:
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case AppIcon::Check:
      p.drawPolyline(QPolygonF({QPointF(5.3, 12.5), QPointF(10.1, 17.3), QPointF(19.2, 7.2)}));
      break;
    case AppIcon::CheckCircleOutline:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16, 9)}));
      break;
    case AppIcon::WarningOutline:
      p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 20), QPointF(2, 20)}));
      p.drawLine(QPointF(12, 9), QPointF(12, 14));
      // With the 2-unit round pen a point shows as a dot 2 units across.
      p.drawPoint(QPointF(12, 17));
      break;
    case AppIcon::InfoOutline:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 16));
      p.drawPoint(QPointF(12, 8));
      break;
    case AppIcon::ArrowBack:
      p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
      p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(4, 12), QPointF(11, 19)}));
      break;
    case AppIcon::Edit: {
      const QPainterPath pencil =
          linePath({QPointF(4, 20), QPointF(4.8, 16), QPointF(15.5, 5.3), QPointF(18.7, 8.5), QPointF(8, 19.2)}, true);
      p.drawPath(pencil);
      p.drawLine(QPointF(13.5, 7.3), QPointF(16.7, 10.5));
      break;
    }
    case AppIcon::More:
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      for (const qreal y : {5.0, 12.0, 19.0}) {
        p.drawEllipse(QPointF(12, y), 2, 2);
      }
      break;
    case AppIcon::Refresh:
      // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock. Starting at
      // 60 and covering 300 degrees it ends at 360, which leaves a gap of 60 degrees at the upper
      // right; the arrowhead sits at the 60-degree end.
      p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
      p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(16.5, 6.5), QPointF(13, 7.5)}));
      break;
    case AppIcon::Sync:
      // Two arcs, from 30 to 180 and from 210 to 360 degrees, leave two gaps of 30 degrees. The
      // second arrowhead is the first turned by half a circle: (16.5, 3.5) becomes (24 - 16.5, 24
      // - 3.5) = (7.5, 20.5). A change to one half should be mirrored in the other.
      p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 150 * 16);
      p.drawArc(QRectF(5, 5, 14, 14), 210 * 16, 150 * 16);
      p.drawPolyline(QPolygonF({QPointF(16.5, 3.5), QPointF(18.2, 8.2), QPointF(13.5, 9)}));
      p.drawPolyline(QPolygonF({QPointF(7.5, 20.5), QPointF(5.8, 15.8), QPointF(10.5, 15)}));
      break;
    case AppIcon::Upload:
      p.drawLine(QPointF(12, 16), QPointF(12, 4.5));
      p.drawPolyline(QPolygonF({QPointF(7, 9.5), QPointF(12, 4.5), QPointF(17, 9.5)}));
      p.drawPolyline(QPolygonF({QPointF(4, 15), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15)}));
      break;
    case AppIcon::Camera:
      p.drawRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
      p.drawPolyline(QPolygonF({QPointF(8, 7), QPointF(9.5, 4.5), QPointF(14.5, 4.5), QPointF(16, 7)}));
      p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
      break;
    case AppIcon::Pin:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      p.drawLine(QPointF(12, 1.5), QPointF(12, 5));
      p.drawLine(QPointF(12, 19), QPointF(12, 22.5));
      p.drawLine(QPointF(1.5, 12), QPointF(5, 12));
      p.drawLine(QPointF(19, 12), QPointF(22.5, 12));
      break;
    case AppIcon::Image:
    case AppIcon::ImageOff:
      p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
      p.drawEllipse(QPointF(9, 9.5), 1.6, 1.6);
      p.drawPolyline(QPolygonF({QPointF(3, 18), QPointF(9, 13), QPointF(13, 16), QPointF(16, 13), QPointF(21, 17)}));
      // Both cases share the picture above; the crossed-out one gets a diagonal on top.
      if (icon == AppIcon::ImageOff) {
        p.drawLine(QPointF(2, 2), QPointF(22, 22));
      }
      break;
    case AppIcon::Folder: {
      const QPainterPath folder = linePath({QPointF(2.4, 6.7), QPointF(9.6, 6.7), QPointF(11.5, 8.6),
                                            QPointF(21.6, 8.6), QPointF(21.6, 19.2), QPointF(2.4, 19.2)},
                                           true);
      p.drawPath(folder);
      break;
    }
    case AppIcon::Table:
      p.drawLine(QPointF(2.9, 9.1), QPointF(21.1, 9.1));
      p.drawLine(QPointF(5.8, 9.1), QPointF(5.8, 19.7));
      p.drawLine(QPointF(18.2, 9.1), QPointF(18.2, 19.7));
      p.drawLine(QPointF(7.2, 5.3), QPointF(16.8, 5.3));
      break;
    case AppIcon::Chair:
      p.drawLine(QPointF(7, 3), QPointF(7, 21));
      p.drawLine(QPointF(7, 13), QPointF(17, 13));
      p.drawLine(QPointF(17, 13), QPointF(17, 21));
      p.drawLine(QPointF(7, 9), QPointF(11, 9));
      break;
    case AppIcon::Box: {
      // The outline is a hexagon, and the three lines below that meet at (12, 11) turn it into a
      // cube seen from a corner.
      const QPainterPath box = linePath(
          {QPointF(3, 7), QPointF(12, 3), QPointF(21, 7), QPointF(21, 17), QPointF(12, 21), QPointF(3, 17)}, true);
      p.drawPath(box);
      p.drawLine(QPointF(3, 7), QPointF(12, 11));
      p.drawLine(QPointF(21, 7), QPointF(12, 11));
      p.drawLine(QPointF(12, 11), QPointF(12, 21));
      break;
    }
    case AppIcon::Food: {
      QPainterPath bowl;
      bowl.moveTo(3, 11);
      bowl.lineTo(21, 11);
      // Unlike drawArc, arcTo takes whole degrees, and a negative sweep runs clockwise. The circle
      // has its centre at (12, 11) and a radius of 9, so the arc starts at the rim's end (21, 11),
      // passes (12, 20) and ends at (3, 11), where the rim began.
      bowl.arcTo(QRectF(3, 2, 18, 18), 0, -180);
      p.drawPath(bowl);
      p.drawLine(QPointF(8, 21), QPointF(16, 21));
      p.drawLine(QPointF(10, 7), QPointF(14, 3));
      break;
    }
    case AppIcon::Receipt:
      // The last five points step between 21 and 19 to give the lower edge its teeth. The last one
      // equals the first, so the open line still ends as a whole outline.
      p.drawPolyline(QPolygonF({QPointF(6, 21), QPointF(6, 3), QPointF(18, 3), QPointF(18, 21), QPointF(15, 19),
                                QPointF(12, 21), QPointF(9, 19), QPointF(6, 21)}));
      p.drawLine(QPointF(9, 8), QPointF(15, 8));
      p.drawLine(QPointF(9, 12), QPointF(15, 12));
      break;
    case AppIcon::Pan:
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
      p.drawEllipse(QPointF(8.5, 11), 2, 2);
      p.drawLine(QPointF(13, 10), QPointF(18, 10));
      p.drawLine(QPointF(13, 14), QPointF(17, 14));
      break;
    case AppIcon::Phone: {
      QPainterPath handset;
      handset.moveTo(6.5, 3.5);
      handset.lineTo(9.5, 3.5);
      handset.lineTo(11, 8);
      handset.lineTo(8.8, 9.6);
      handset.cubicTo(9.9, 11.9, 12.1, 14.1, 14.4, 15.2);
      handset.lineTo(16, 13);
      handset.lineTo(20.5, 14.5);
      handset.lineTo(20.5, 17.5);
      handset.cubicTo(20.5, 19.2, 19.2, 20.5, 17.5, 20.5);
      handset.cubicTo(10, 20, 4, 14, 3.5, 6.5);
      // Ends at the starting point (6.5, 3.5), so the outline is whole without closeSubpath, and
      // the round caps hide the seam.
      handset.cubicTo(3.5, 4.8, 4.8, 3.5, 6.5, 3.5);
      p.drawPath(handset);
      break;
    }
    case AppIcon::Location: {
      QPainterPath pin;
      pin.moveTo(12, 21.5);
      pin.cubicTo(7, 16, 5, 12.5, 5, 9.5);
      // The curve before ends at (5, 9.5), the leftmost point of this circle, so the arc joins it
      // without a step. It runs clockwise over the top at (12, 2.5) to (19, 9.5), where the
      // mirrored curve goes back down to the tip. The inner ring shares the centre (12, 9.5).
      pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
      pin.cubicTo(19, 12.5, 17, 16, 12, 21.5);
      p.drawPath(pin);
      p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
      break;
    }
    case AppIcon::Cash:
      p.drawRect(QRectF(2, 6, 20, 12));
      p.drawEllipse(QPointF(12, 12), 3, 3);
      p.drawLine(QPointF(5, 9), QPointF(5, 9));
      p.drawLine(QPointF(19, 15), QPointF(19, 15));
      break;
    case AppIcon::Card:
      p.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
      p.drawLine(QPointF(2, 10), QPointF(22, 10));
      p.drawLine(QPointF(6, 15), QPointF(10, 15));
      break;
    case AppIcon::Bank:
      p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(12, 3), QPointF(21, 9)}));
      for (double x : {6.0, 10.0, 14.0, 18.0}) {
        p.drawLine(QPointF(x, 11), QPointF(x, 17));
      }
      p.drawLine(QPointF(3, 20), QPointF(21, 20));
      break;
    case AppIcon::Wallet:
      p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
      p.drawLine(QPointF(5, 6), QPointF(16, 3));
      p.drawRect(QRectF(15, 11, 6, 4));
      break;
    // The last stop for an icon without a drawing. A new icon needs a case here, in paintDirect or
    // in outline to become visible.
    default:
      break;
  }
}

// The drawer's and app bar's marks, as vector outlines (1.8-unit strokes); empty for the others.
QString outline(AppIcon icon) {
  // The fragments hold shapes alone; colour, stroke width and caps come from the svg element that
  // paintOutline wraps around them. An empty result tells the callers to use paintDirect, so a
  // case added here takes precedence over a drawing of the same icon there.
  switch (icon) {
    case AppIcon::Print:
      return "<path d='M7 9V3h10v6'/><rect x='3' y='9' width='18' height='8' rx='2'/><path d='M7 14h10v7H7z'/>";
    case AppIcon::Copy:
      return "<rect x='8' y='8' width='12' height='12' rx='2'/><path d='M16 8V4H4v12h4'/>";
    case AppIcon::Orders:
      return "<path d='M6 3h12v18l-3-2-3 2-3-2-3 2z'/><path d='M9 8h6M9 12h6M9 16h3'/>";
    case AppIcon::Categories:
      return "<rect x='4' y='4' width='6.5' height='6.5' rx='1.5'/><rect x='13.5' y='4' width='6.5' height='6.5' "
             "rx='1.5'/><rect x='4' y='13.5' width='6.5' height='6.5' rx='1.5'/><rect x='13.5' y='13.5' "
             "width='6.5' height='6.5' rx='1.5'/>";
    case AppIcon::Products:
      return "<path d='M12 3l8 4.5v9L12 21l-8-4.5v-9z'/><path d='M4 7.5l8 4.5 8-4.5M12 12v9'/>";
    case AppIcon::Collections:
      return "<path d='M12 3l9 5-9 5-9-5z'/><path d='M3 12.5l9 5 9-5'/><path d='M3 16.5l9 5 9-5'/>";
    case AppIcon::Menu:
      return "<path d='M3 5h6a3 3 0 0 1 3 3v12a2 2 0 0 0-2-2H3z'/><path d='M21 5h-6a3 3 0 0 0-3 3v12a2 2 0 0 1 "
             "2-2h7z'/>";
    case AppIcon::Properties:
      return "<path d='M3 8h18'/><path d='M6 8l-1.5 12M18 8l1.5 12M8 8v5h8V8'/>";
    case AppIcon::Stock:
      return "<path d='M3 21V9l9-5 9 5v12'/><path d='M7 21v-8h10v8M7 17h10'/>";
    case AppIcon::FinanceReports:
      return "<circle cx='12' cy='12' r='9'/><path d='M12 3v9h9'/>";
    case AppIcon::BillHistory:
      return "<path d='M3.5 12a8.5 8.5 0 1 0 2.6-6.1L3.5 8.5'/><path d='M3.5 3.5v5h5'/><path d='M12 7.5V12l3 3'/>";
    case AppIcon::Reports:
      return "<path d='M4 20h16'/><rect x='6' y='11' width='3' height='6'/><rect x='11' y='6' width='3' "
             "height='11'/><rect x='16' y='13' width='3' height='4'/>";
    // The tiny h.01 line is there for its round caps and shows as a dot as wide as the stroke.
    // PosMode draws its keys in the same way.
    case AppIcon::Finance:
      return "<path d='M4 8V7a2 2 0 0 1 2-2h11v3'/><rect x='3' y='8' width='18' height='12' rx='2'/><path "
             "d='M16 14h.01'/>";
    case AppIcon::MaterializedView:
      return "<rect x='3' y='4' width='18' height='16' rx='2'/><path d='M3 9h18M3 14.5h18M9 9v11'/>";
    case AppIcon::ActivityLog:
      return "<path d='M3 12h4l3-7 4 14 3-7h4'/>";
    case AppIcon::Management:
      return "<rect x='3' y='7' width='18' height='13' rx='2'/><path d='M8 7V5a2 2 0 0 1 2-2h4a2 2 0 0 1 2 "
             "2v2M3 13h18'/>";
    case AppIcon::Members:
      return "<circle cx='9' cy='8' r='3.5'/><path d='M2.5 20a6.5 6.5 0 0 1 13 0'/><path d='M16 4.5a3.5 3.5 0 0 1 "
             "0 7M18 14.2a6.5 6.5 0 0 1 3.5 5.8'/>";
    case AppIcon::Domains:
      return "<circle cx='12' cy='12' r='9'/><path d='M3 12h18M12 3a14 14 0 0 1 0 18M12 3a14 14 0 0 0 0 18'/>";
    case AppIcon::BranchSettings:
      return "<path d='M4 6h9M19 6h1M4 12h3M13 12h7M4 18h11M21 18h-1'/><circle cx='16' cy='6' r='2.2'/><circle "
             "cx='10' cy='12' r='2.2'/><circle cx='18' cy='18' r='2.2'/>";
    case AppIcon::PosMode:
      return "<rect x='5' y='3' width='14' height='18' rx='2'/><rect x='8' y='6' width='8' height='4' "
             "rx='0.5'/><path d='M8.5 14h.01M12 14h.01M15.5 14h.01M8.5 17.5h.01M12 17.5h.01M15.5 17.5h.01'/>";
    case AppIcon::ApplyBilling:
      return "<path d='M12 3l2.6 5.6 6.1.7-4.5 4.2 1.2 6-5.4-3-5.4 3 1.2-6-4.5-4.2 6.1-.7z'/>";
    case AppIcon::Bell:
      return "<path d='M6 16v-5a6 6 0 0 1 12 0v5l2 2H4z'/><path d='M10 20.5a2 2 0 0 0 4 0'/>";
    case AppIcon::Person:
      return "<circle cx='12' cy='8' r='4'/><path d='M4 21a8 8 0 0 1 16 0'/>";
    case AppIcon::Store:
      return "<path d='M4 9l1.5-5h13L20 9'/><path d='M4 9a2.7 2.7 0 0 0 5.3 0 2.7 2.7 0 0 0 5.4 0 2.7 2.7 0 0 0 "
             "5.3 0'/><path d='M5 11v9h14v-9M10 20v-5h4v5'/>";
    case AppIcon::ChevronDown:
      return "<path d='M6 9l6 6 6-6'/>";
    case AppIcon::UnfoldMore:
      return "<path d='M8 9l4-4 4 4M8 15l4 4 4-4'/>";
    default:
      return {};
  }
}

void paintOutline(QPainter& painter, const QString& paths, const QRectF& rect, const QColor& color) {
  // The document is put together and parsed again on each call, as the colour is written into its
  // text. The view box of 24 by 24 is what maps the paths onto the target rectangle.
  QSvgRenderer renderer(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' "
                                       "stroke='%1' stroke-width='1.8' stroke-linecap='round' "
                                       "stroke-linejoin='round'>%2</svg>")
                            .arg(color.name(QColor::HexRgb), paths)
                            .toUtf8());
  painter.save();
  // The name in HexRgb form drops the colour's alpha, so it is applied here as opacity, multiplied
  // with what the painter already has: a painter at 0.5 and a colour alpha of 0.4 give 0.2.
  painter.setOpacity(painter.opacity() * color.alphaF());
  renderer.render(&painter, rect);
  painter.restore();
}

void paintDirect(QPainter& p, AppIcon icon, const QRectF& rect, const QColor& color, const QColor& glyph) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The move has to come before the scaling, or the offset itself would be scaled. For a rectangle
  // at (100, 50) with sides of 48, the grid point (12, 12) lands at 100 + 12 * 2 = 124 and 50 + 12
  // * 2 = 74.
  p.translate(rect.topLeft());
  p.scale(rect.width() / 24.0, rect.height() / 24.0);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case AppIcon::CheckCircle: {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(QRectF(2, 2, 20, 20));
      // glyph colours the mark inside the filled shapes: this tick, the strokes and dots of Error
      // and Info, and the exclamation mark of Warning. The other icons don't use it.
      p.setPen(stroke(glyph, 2.2));
      p.setBrush(Qt::NoBrush);
      const QPainterPath tick = linePath({QPointF(7.2, 12.3), QPointF(10.5, 15.5), QPointF(16.8, 9)});
      p.drawPath(tick);
      break;
    }
    case AppIcon::Error:
    case AppIcon::Info: {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(QRectF(2, 2, 20, 20));
      p.setPen(stroke(glyph, 2.2));
      // The same two parts in opposite order: Info has its dot at 7.5 above a stem from 11 to 17,
      // Error a stem from 7 to 13 above a dot at 16.6.
      const bool isInfo = icon == AppIcon::Info;
      p.drawLine(QPointF(12, isInfo ? 11 : 7), QPointF(12, isInfo ? 17 : 13));
      p.setPen(Qt::NoPen);
      p.setBrush(glyph);
      p.drawEllipse(QPointF(12, isInfo ? 7.5 : 16.6), 1.3, 1.3);
      break;
    }
    case AppIcon::Warning: {
      const QPainterPath triangle = linePath({QPointF(12, 3), QPointF(22, 20.5), QPointF(2, 20.5)}, true);
      // Stroking the filled triangle in its own colour rounds the corners through the round joins
      // and widens the shape by half the pen, 0.75 units.
      p.setPen(stroke(color, 1.5));
      p.setBrush(color);
      p.drawPath(triangle);
      p.setPen(stroke(glyph, 2.2));
      p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
      p.setPen(Qt::NoPen);
      p.setBrush(glyph);
      p.drawEllipse(QPointF(12, 17.3), 1.2, 1.2);
      break;
    }
    case AppIcon::Close:
      p.setPen(stroke(color, 2.0));
      p.drawLine(QPointF(6, 6), QPointF(18, 18));
      p.drawLine(QPointF(18, 6), QPointF(6, 18));
      break;
    case AppIcon::Visibility:
    case AppIcon::VisibilityOff: {
      QPainterPath eye;
      eye.moveTo(2, 12);
      eye.cubicTo(5, 6, 9, 5, 12, 5);
      eye.cubicTo(15, 5, 19, 6, 22, 12);
      eye.cubicTo(19, 18, 15, 19, 12, 19);
      eye.cubicTo(9, 19, 5, 18, 2, 12);
      p.setPen(stroke(color, 1.8));
      p.drawPath(eye);
      p.drawEllipse(QPointF(12, 12), 3.3, 3.3);
      if (icon == AppIcon::VisibilityOff) {
        p.setPen(stroke(Qt::white, 4.0));
        // Clear wipes whatever lies under the line to transparent, so the pen's white never shows.
        // It would also cut through a background already painted on the same surface, which is why
        // AppIcons::paint draws this icon in a pixmap of its own.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
        // The normal mode has to be back before the slash is drawn, or the slash would erase too.
        // It is 1.8 wide inside a cut of 4, which leaves a gap of 1.1 units on either side.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(stroke(color, 1.8));
        p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
      }
      break;
    }
    case AppIcon::Calendar:
      calendarFrame(p, color);
      // Six day marks in steps of 4 units: columns at 7, 11 and 15, rows at 12 and 16. The last
      // one ends at 17.2 across and 18.2 down, inside the page's edges at 20.5.
      for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
          p.drawRoundedRect(QRectF(7 + col * 4, 12 + row * 4, 2.2, 2.2), 0.5, 0.5);
        }
      }
      break;
    case AppIcon::CalendarMonth:
      calendarFrame(p, color);
      p.drawRoundedRect(QRectF(7, 12, 10, 5.5), 1, 1);
      break;
    case AppIcon::Today:
      calendarFrame(p, color);
      p.drawRoundedRect(QRectF(7, 12.5, 4.5, 4.5), 1, 1);
      break;
    case AppIcon::DateRange:
      calendarFrame(p, color);
      for (int col = 0; col < 3; ++col) {
        p.drawRoundedRect(QRectF(7 + col * 4, 13, 2.2, 2.2), 0.5, 0.5);
      }
      break;
    case AppIcon::History: {
      p.setPen(stroke(color, 1.8));
      // The negative span runs clockwise: from 200 degrees at the left, over the top, to 200 - 310
      // = -110, the same as 250. That leaves a gap of 50 degrees at the lower left, and the
      // arrowhead's tip lies close to the 200-degree end.
      p.drawArc(QRectF(3.5, 3.5, 17, 17), 200 * 16, -310 * 16);
      const QPainterPath head = linePath({QPointF(1.8, 9.5), QPointF(4.3, 13.2), QPointF(7.3, 10.2)});
      p.drawPath(head);
      p.drawLine(QPointF(12, 8), QPointF(12, 12.5));
      p.drawLine(QPointF(12, 12.5), QPointF(15, 14.5));
      break;
    }
    case AppIcon::Search:
    case AppIcon::SearchOff:
      p.setPen(stroke(color, 2.0));
      p.drawEllipse(QPointF(10, 10), 6, 6);
      p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
      if (icon == AppIcon::SearchOff) {
        // The cross spans 7.5 to 12.5 around the lens's centre at (10, 10), so it stays clear of
        // the ring with its radius of 6.
        p.drawLine(QPointF(7.5, 7.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 7.5), QPointF(7.5, 12.5));
      }
      break;
    case AppIcon::ShoppingBasket: {
      p.setPen(stroke(color, 1.8));
      QPainterPath basket;
      basket.moveTo(2.5, 10);
      basket.lineTo(21.5, 10);
      basket.lineTo(19.3, 19.2);
      // The control point is where the slanted side would have met the bottom line, so the curve
      // rounds the corner without a kink. The other lower corner mirrors it at x = 5.
      basket.quadTo(19, 20.5, 17.6, 20.5);
      basket.lineTo(6.4, 20.5);
      basket.quadTo(5, 20.5, 4.7, 19.2);
      basket.closeSubpath();
      p.drawPath(basket);
      p.drawLine(QPointF(7, 10), QPointF(10.5, 3.5));
      p.drawLine(QPointF(17, 10), QPointF(13.5, 3.5));
      p.drawLine(QPointF(9, 13.5), QPointF(9, 17));
      p.drawLine(QPointF(12, 13.5), QPointF(12, 17));
      p.drawLine(QPointF(15, 13.5), QPointF(15, 17));
      break;
    }
    case AppIcon::ChevronLeft:
    case AppIcon::ChevronRight: {
      p.setPen(stroke(color, 2.0));
      // The sign mirrors one shape about x = 12. With 1 the tip lies at 12 - 3 = 9 and points
      // left; with -1 it lies at 15 and points right.
      const qreal dir = icon == AppIcon::ChevronLeft ? 1 : -1;
      const QPainterPath chevron =
          linePath({QPointF(12 + dir * 3, 6), QPointF(12 - dir * 3, 12), QPointF(12 + dir * 3, 18)});
      p.drawPath(chevron);
      break;
    }
    case AppIcon::ArrowForward: {
      p.setPen(stroke(color, 2.0));
      p.drawLine(QPointF(4.5, 12), QPointF(19, 12));
      const QPainterPath head = linePath({QPointF(13, 6), QPointF(19, 12), QPointF(13, 18)});
      p.drawPath(head);
      break;
    }
    case AppIcon::Delete: {
      p.setPen(stroke(color, 1.8));
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.5));
      p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
      p.drawLine(QPointF(14, 3.5), QPointF(14.5, 6.5));
      // Left open at the top, since the lid line at 6.5 already runs across both ends.
      const QPainterPath can = linePath({QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5)});
      p.drawPath(can);
      p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
      p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
      break;
    }
    default:
      // The call stays inside the save and restore and after the scaling, which paintMark relies
      // on: it sets neither antialiasing nor the grid itself.
      paintMark(p, icon, color);
      break;
  }
  p.restore();
}

}  // namespace

void AppIcons::paint(QPainter& painter, AppIcon icon, const QRectF& rect, const QColor& color, const QColor& glyph) {
  // The outlines are tried first, and glyph has no part in them. What remains is drawn straight
  // onto the caller's painter, apart from VisibilityOff.
  if (const QString paths = outline(icon); !paths.isEmpty()) {
    paintOutline(painter, paths, rect, color);
    return;
  }
  if (icon == AppIcon::VisibilityOff) {
    // Its gap is cut out of the drawing, so it is drawn apart and then copied in.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // pixmap goes to paintDirect and not back through paint, so this can't recurse. The pixmap
    // starts out transparent, and the cleared gap therefore lets the caller's background show
    // through.
    const QPixmap drawn = pixmap(icon, qRound(rect.width()), color, ratio);
    painter.drawPixmap(rect.topLeft(), drawn);
    return;
  }
  paintDirect(painter, icon, rect, color, glyph);
}

QPixmap AppIcons::pixmap(AppIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return painted(size, devicePixelRatio, [&](QPainter& painter, const QRectF& rect) {
    if (const QString paths = outline(icon); !paths.isEmpty()) {
      painter.setRenderHint(QPainter::Antialiasing);
      paintOutline(painter, paths, rect, color);
    } else {
      // There is no glyph parameter here, so the marks inside filled shapes are white in pixmaps,
      // and so in labels and icons too.
      paintDirect(painter, icon, rect, color, Qt::white);
    }
  });
}

QPixmap AppIcons::painted(int size, qreal devicePixelRatio,
                          const std::function<void(QPainter&, const QRectF&)>& paint) {
  // size is in logical pixels and the buffer is larger by the ratio: 20 at 1.5 makes 30 by 30.
  // With the ratio set before the painter is created, the callback works in 0 to 20 and needn't
  // know about it.
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // A new pixmap has undefined contents, so it has to be cleared before the first stroke. The
  // transparent ground also gives the icon its alpha channel.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paint(painter, QRectF(0, 0, size, size));
  return pixmap;
}

QLabel* AppIcons::label(const QPixmap& pixmap, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(pixmap);
  // size is the logical size, the same number that was given for the pixmap, and not its pixel
  // count. A pixmap of 40 pixels at a ratio of 2 belongs in a label of 20.
  label->setFixedSize(size, size);
  return label;
}

QLabel* AppIcons::label(AppIcon icon, int size, const QColor& color, QWidget* parent) {
  return label(pixmap(icon, size, color), size, parent);
}

QIcon AppIcons::icon(AppIcon icon, const QColor& color, int size) {
  QIcon result;
  // Two renderings of the same drawing, 20 and 40 pixels for a size of 20, let QIcon choose the
  // one that suits the screen instead of scaling up the small one.
  result.addPixmap(pixmap(icon, size, color, 1.0));
  result.addPixmap(pixmap(icon, size, color, 2.0));
  return result;
}

}  // namespace velto
