#include "widgets/app_icons.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

QPen stroke(const QColor& color, qreal width = 2.0) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void calendarFrame(QPainter& p, const QColor& color) {
  p.setPen(stroke(color, 1.8));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
  p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
  p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
  p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
}

void paintDirect(QPainter& p, AppIcon icon, const QRectF& rect, const QColor& color, const QColor& glyph) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(rect.topLeft());
  p.scale(rect.width() / 24.0, rect.height() / 24.0);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case AppIcon::CheckCircle: {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(QRectF(2, 2, 20, 20));
      p.setPen(stroke(glyph, 2.2));
      p.setBrush(Qt::NoBrush);
      QPainterPath tick;
      tick.moveTo(7.2, 12.3);
      tick.lineTo(10.5, 15.5);
      tick.lineTo(16.8, 9);
      p.drawPath(tick);
      break;
    }
    case AppIcon::Error:
    case AppIcon::Info: {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(QRectF(2, 2, 20, 20));
      p.setPen(stroke(glyph, 2.2));
      const bool isInfo = icon == AppIcon::Info;
      p.drawLine(QPointF(12, isInfo ? 11 : 7), QPointF(12, isInfo ? 17 : 13));
      p.setPen(Qt::NoPen);
      p.setBrush(glyph);
      p.drawEllipse(QPointF(12, isInfo ? 7.5 : 16.6), 1.3, 1.3);
      break;
    }
    case AppIcon::Warning: {
      QPainterPath triangle;
      triangle.moveTo(12, 3);
      triangle.lineTo(22, 20.5);
      triangle.lineTo(2, 20.5);
      triangle.closeSubpath();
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
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(stroke(color, 1.8));
        p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
      }
      break;
    }
    case AppIcon::Calendar:
      calendarFrame(p, color);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
          p.drawRoundedRect(QRectF(7 + col * 4, 12 + row * 4, 2.2, 2.2), 0.5, 0.5);
        }
      }
      break;
    case AppIcon::CalendarMonth:
      calendarFrame(p, color);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawRoundedRect(QRectF(7, 12, 10, 5.5), 1, 1);
      break;
    case AppIcon::Today:
      calendarFrame(p, color);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawRoundedRect(QRectF(7, 12.5, 4.5, 4.5), 1, 1);
      break;
    case AppIcon::DateRange:
      calendarFrame(p, color);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      for (int col = 0; col < 3; ++col) {
        p.drawRoundedRect(QRectF(7 + col * 4, 13, 2.2, 2.2), 0.5, 0.5);
      }
      break;
    case AppIcon::History: {
      p.setPen(stroke(color, 1.8));
      p.drawArc(QRectF(3.5, 3.5, 17, 17), 200 * 16, -310 * 16);
      QPainterPath head;
      head.moveTo(1.8, 9.5);
      head.lineTo(4.3, 13.2);
      head.lineTo(7.3, 10.2);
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
      const qreal dir = icon == AppIcon::ChevronLeft ? 1 : -1;
      QPainterPath chevron;
      chevron.moveTo(12 + dir * 3, 6);
      chevron.lineTo(12 - dir * 3, 12);
      chevron.lineTo(12 + dir * 3, 18);
      p.drawPath(chevron);
      break;
    }
    case AppIcon::ArrowForward: {
      p.setPen(stroke(color, 2.0));
      p.drawLine(QPointF(4.5, 12), QPointF(19, 12));
      QPainterPath head;
      head.moveTo(13, 6);
      head.lineTo(19, 12);
      head.lineTo(13, 18);
      p.drawPath(head);
      break;
    }
    case AppIcon::Delete: {
      p.setPen(stroke(color, 1.8));
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.5));
      p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
      p.drawLine(QPointF(14, 3.5), QPointF(14.5, 6.5));
      QPainterPath can;
      can.moveTo(6, 6.5);
      can.lineTo(7, 20.5);
      can.lineTo(17, 20.5);
      can.lineTo(18, 6.5);
      p.drawPath(can);
      p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
      p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
      break;
    }
  }
  p.restore();
}

}  // namespace

void AppIcons::paint(QPainter& painter, AppIcon icon, const QRectF& rect, const QColor& color, const QColor& glyph) {
  if (icon == AppIcon::VisibilityOff) {
    // Its gap is cut out of the drawing, so it is drawn apart and then copied in.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap drawn = pixmap(icon, qRound(rect.width()), color, ratio);
    painter.drawPixmap(rect.topLeft(), drawn);
    return;
  }
  paintDirect(painter, icon, rect, color, glyph);
}

QPixmap AppIcons::pixmap(AppIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return painted(size, devicePixelRatio,
                 [&](QPainter& painter, const QRectF& rect) { paintDirect(painter, icon, rect, color, Qt::white); });
}

QPixmap AppIcons::painted(int size, qreal devicePixelRatio,
                          const std::function<void(QPainter&, const QRectF&)>& paint) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paint(painter, QRectF(0, 0, size, size));
  return pixmap;
}

QLabel* AppIcons::label(const QPixmap& pixmap, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(pixmap);
  label->setFixedSize(size, size);
  return label;
}

QIcon AppIcons::icon(AppIcon icon, const QColor& color, int size) {
  QIcon result;
  result.addPixmap(pixmap(icon, size, color, 1.0));
  result.addPixmap(pixmap(icon, size, color, 2.0));
  return result;
}

}  // namespace velto
