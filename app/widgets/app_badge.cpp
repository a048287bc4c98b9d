/*
 * Draws a short text as a rounded chip that sizes itself to fit. The size hint and the painting
 * share one font, one displayed text and one shadow margin, so the space asked for matches what is
 * drawn; a change to one of these must reach both. The text is kept as given and upper-cased in
 * displayText, while the accessible name holds the original.
 */
#include "widgets/app_badge.h"

#include "widgets/accessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace velto {

AppBadge::AppBadge(QString text, QWidget* parent) : AppBadge(std::move(text), Options{}, parent) {}

AppBadge::AppBadge(QString text, Options options, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_options(std::move(options)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // What it paints is its name: a status, a type or a count.
  setAccessibleName(m_text);
  a11y::describe(this, QAccessible::StaticText);
}

void AppBadge::setText(const QString& text) {
  m_text = text;
  setAccessibleName(m_text);
  a11y::nameChanged(this);
  // The size policy is fixed, so the layout goes by sizeHint and must be told that it changed;
  // update alone would draw the new text in the old width.
  updateGeometry();
  update();
}

QString AppBadge::displayText() const { return m_options.upperCase ? m_text.toUpper() : m_text; }

QFont AppBadge::badgeFont() const {
  QFont font = AppTheme::font(10, QFont::Bold);
  font.setPixelSize(qMax(6, qRound(m_options.fontSize * 1.0)));
  if (m_options.upperCase) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  }
  return font;
}

QSize AppBadge::sizeHint() const {
  const QFontMetricsF metrics(badgeFont());
  const qreal textWidth = metrics.horizontalAdvance(displayText());
  const int m = shadowMargin();
  return {qCeil(textWidth) + 16 + 2 * m, qCeil(metrics.height()) + 6 + 2 * m};
}

void AppBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int m = shadowMargin();
  const QRectF chip = QRectF(rect()).adjusted(m, m, -m, -m);
  // The default of 100 is capped at half the height: a chip 20 px high gets a radius of 10.
  const qreal radius = std::min(m_options.borderRadius, chip.height() / 2);
  if (m_options.shadow) {
    // A soft glow: a few widening rounded outlines fading out.
    for (int i = 3; i >= 1; --i) {
      QColor glow = m_options.backgroundColor;
      glow.setAlphaF(0.15 / i);
      painter.setPen(Qt::NoPen);
      painter.setBrush(glow);
      // The widest outline reaches 3 px out at the sides and 4 px down, which is just what
      // shadowMargin reserves.
      painter.drawRoundedRect(chip.adjusted(-i, -i + 1, i, i + 1), radius + i, radius + i);
    }
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_options.backgroundColor);
  painter.drawRoundedRect(chip, radius, radius);
  painter.setPen(m_options.textColor);
  painter.setFont(badgeFont());
  painter.drawText(chip, Qt::AlignCenter, displayText());
}

}  // namespace velto
