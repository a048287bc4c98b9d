/*
 * Draws and drives the two custom buttons of the branch screens, and forwards messages to the
 * snackbar host. Both buttons paint themselves from the live hover, press and focus state, share
 * one focus ring, and add Enter to the keys that QAbstractButton handles. CardButton takes its
 * size from the widgets put in its row, while FlatIconButton measures its own text and icon.
 */
#include "screens/branch/branch_widgets.h"

#include "core/router/app_context.h"
#include "themes/app_theme.h"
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
void paintFocusRing(QPainter& p, const QRectF& rect, qreal radius) {
  // The pen is 2 wide and centred on its path, so insetting the path by 1 keeps the whole stroke
  // inside `rect`: in a rect 100 wide the path runs from 1 to 99 and the ink from 0 to 100.
  p.setPen(QPen(AppTheme::primary, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
}

}  // namespace

namespace branch_ui {

void showSnackbar(AppContext& context, const QString& message, bool success) {
  CustomSnackbar::show(&context.snackbarHost, message, success ? SnackbarType::success : SnackbarType::error);
}

}  // namespace branch_ui

CardButton::CardButton(QWidget* parent) : QAbstractButton(parent), m_border(AppTheme::inputBorder) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Built on `this`, so widgets added through row() become children of the card.
  m_row = new QHBoxLayout(this);
  m_row->setContentsMargins(16, 14, 16, 14);
  m_row->setSpacing(14);
}

void CardButton::setBorderColor(const QColor& color) {
  m_border = color;
  update();
}

// The card has no text or icon of its own to measure; its size is that of the row, margins
// included.
QSize CardButton::sizeHint() const { return m_row->sizeHint(); }
QSize CardButton::minimumSizeHint() const { return m_row->minimumSize(); }

void CardButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1-wide border on whole pixels; on the bare edge antialiasing
  // would smear it and half would be clipped.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(m_border, 1));
  p.setBrush(underMouse() || isDown() ? AppTheme::lightGreyFill : QColor(Qt::white));
  p.drawRoundedRect(box, 12, 12);
  if (hasFocus()) {
    paintFocusRing(p, rect(), 12);
  }
}

void CardButton::keyPressEvent(QKeyEvent* event) {
  // QAbstractButton handles Space itself; Enter is turned into a click here and does not go on to
  // the base class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

FlatIconButton::FlatIconButton(std::optional<AppIcon> icon, const QString& text, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color) {
  setText(text);
  setFont(AppTheme::font(14, QFont::Medium));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(text);
}

QSize FlatIconButton::sizeHint() const {
  // The 8 is the gap between icon and text and is left out when either is missing. Text 50 wide
  // with an icon gives 50 + 8 + 20 + 24 = 102, the text alone 74, the icon alone 44.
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
  // Must agree with sizeHint: text after an icon starts at 12 + 28 = 40, and at a width of 102 it
  // has 102 - 40 - 8 = 54 for its 50.
  int x = 12;
  if (m_icon) {
    AppIcons::paint(p, *m_icon, QRectF(x, (height() - 20) / 2.0, 20, 20), m_color);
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
