#include "screens/branch/branch_widgets.h"

#include "core/router/app_context.h"
#include "core/themes/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

// Draws a mark on a 24-unit grid.
void paintIcon(QPainter& p, BranchIcon icon, const QRectF& rect, const QColor& color) {
  p.save();
  p.translate(rect.topLeft());
  p.scale(rect.width() / 24.0, rect.height() / 24.0);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case BranchIcon::Store: {
      QPainterPath awning;
      awning.moveTo(3, 9);
      awning.lineTo(4.5, 4);
      awning.lineTo(19.5, 4);
      awning.lineTo(21, 9);
      awning.closeSubpath();
      p.drawPath(awning);
      p.drawLine(QPointF(5, 9), QPointF(5, 20));
      p.drawLine(QPointF(19, 9), QPointF(19, 20));
      p.drawLine(QPointF(4, 20), QPointF(20, 20));
      p.drawRect(QRectF(9.5, 13.5, 5, 6.5));
      break;
    }
    case BranchIcon::Location: {
      QPainterPath pin;
      pin.moveTo(12, 21.5);
      pin.cubicTo(7, 16, 5, 12.5, 5, 9.5);
      pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
      pin.cubicTo(19, 12.5, 17, 16, 12, 21.5);
      p.drawPath(pin);
      p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
      break;
    }
    case BranchIcon::Phone: {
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
      handset.cubicTo(3.5, 4.8, 4.8, 3.5, 6.5, 3.5);
      p.drawPath(handset);
      break;
    }
    case BranchIcon::Sync: {
      p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 150 * 16);
      p.drawArc(QRectF(5, 5, 14, 14), 210 * 16, 150 * 16);
      p.drawPolyline(QPolygonF({QPointF(16.5, 3.5), QPointF(18.2, 8.2), QPointF(13.5, 9)}));
      p.drawPolyline(QPolygonF({QPointF(7.5, 20.5), QPointF(5.8, 15.8), QPointF(10.5, 15)}));
      break;
    }
    case BranchIcon::Edit: {
      QPainterPath pencil;
      pencil.moveTo(4, 20);
      pencil.lineTo(4.8, 16);
      pencil.lineTo(15.5, 5.3);
      pencil.lineTo(18.7, 8.5);
      pencil.lineTo(8, 19.2);
      pencil.closeSubpath();
      p.drawPath(pencil);
      p.drawLine(QPointF(13.5, 7.3), QPointF(16.7, 10.5));
      break;
    }
    case BranchIcon::Delete: {
      p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
      p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6.5)}));
      p.drawPolyline(QPolygonF({QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5)}));
      p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
      p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
      break;
    }
    case BranchIcon::Add:
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case BranchIcon::ArrowBack:
      p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
      p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(4, 12), QPointF(11, 19)}));
      break;
    case BranchIcon::More:
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      for (const qreal y : {5.0, 12.0, 19.0}) {
        p.drawEllipse(QPointF(12, y), 2, 2);
      }
      break;
    case BranchIcon::Upload:
      p.drawLine(QPointF(12, 16), QPointF(12, 4.5));
      p.drawPolyline(QPolygonF({QPointF(7, 9.5), QPointF(12, 4.5), QPointF(17, 9.5)}));
      p.drawPolyline(QPolygonF({QPointF(4, 15), QPointF(4, 20), QPointF(20, 20), QPointF(20, 15)}));
      break;
    case BranchIcon::Camera:
      p.drawRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
      p.drawPolyline(QPolygonF({QPointF(8, 7), QPointF(9.5, 4.5), QPointF(14.5, 4.5), QPointF(16, 7)}));
      p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
      break;
    case BranchIcon::Pin:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      p.drawLine(QPointF(12, 1.5), QPointF(12, 5));
      p.drawLine(QPointF(12, 19), QPointF(12, 22.5));
      p.drawLine(QPointF(1.5, 12), QPointF(5, 12));
      p.drawLine(QPointF(19, 12), QPointF(22.5, 12));
      break;
  }
  p.restore();
}

void paintFocusRing(QPainter& p, const QRectF& rect, qreal radius) {
  p.setPen(QPen(AppTheme::primary, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
}

}  // namespace

namespace branch_ui {

QPixmap iconPixmap(BranchIcon icon, int size, const QColor& color) {
  return AppIcons::painted(size, 2.0,
                           [&](QPainter& painter, const QRectF& rect) { paintIcon(painter, icon, rect, color); });
}

QLabel* iconLabel(BranchIcon icon, int size, const QColor& color, QWidget* parent) {
  return AppIcons::label(iconPixmap(icon, size, color), size, parent);
}

void showSnackbar(AppContext& context, const QString& message, bool success) {
  CustomSnackbar::show(&context.snackbarHost, message, success ? SnackbarType::success : SnackbarType::error);
}

}  // namespace branch_ui

CardButton::CardButton(QWidget* parent) : QAbstractButton(parent), m_border(AppTheme::inputBorder) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(16, 14, 16, 14);
  m_row->setSpacing(14);
}

void CardButton::setBorderColor(const QColor& color) {
  m_border = color;
  update();
}

QSize CardButton::sizeHint() const { return m_row->sizeHint(); }
QSize CardButton::minimumSizeHint() const { return m_row->minimumSize(); }

void CardButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(m_border, 1));
  p.setBrush(underMouse() || isDown() ? AppTheme::lightGreyFill : QColor(Qt::white));
  p.drawRoundedRect(box, 12, 12);
  if (hasFocus()) {
    paintFocusRing(p, rect(), 12);
  }
}

void CardButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

FlatIconButton::FlatIconButton(std::optional<BranchIcon> icon, const QString& text, const QColor& color,
                               QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color) {
  setText(text);
  setFont(AppTheme::font(14, QFont::Medium));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(text);
}

QSize FlatIconButton::sizeHint() const {
  const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + (m_icon ? 8 : 0);
  return {textWidth + (m_icon ? 20 : 0) + 24, 40};
}

void FlatIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underMouse() || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::withOpacity(m_color, 0.08));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
  }
  int x = 12;
  if (m_icon) {
    paintIcon(p, *m_icon, QRectF(x, (height() - 20) / 2.0, 20, 20), m_color);
    x += 28;
  }
  if (!text().isEmpty()) {
    p.setPen(m_color);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }
  if (hasFocus()) {
    paintFocusRing(p, rect(), 8);
  }
}

void FlatIconButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace velto
