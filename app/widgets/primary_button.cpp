/*
 * Paints and drives a button whose look follows from `m_options`. Changes to the handler or the
 * loading flag go through `refresh`, which updates the enabled state and the spinner, while
 * `isInteractive` decides the colours, the overlays and whether a click reaches the handler. A
 * left press also starts an animation whose progress `paintEvent` turns into a spreading ripple.
 * The spinner is a child widget centred by hand, and the label is left out while it shows.
 */
#include "widgets/primary_button.h"

#include "widgets/accessibility.h"
#include "widgets/app_loading_indicator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace velto {

PrimaryButton::PrimaryButton(QString label, QWidget* parent) : PrimaryButton(std::move(label), Options{}, parent) {}

PrimaryButton::PrimaryButton(QString label, Options options, QWidget* parent)
    : QAbstractButton(parent),
      m_options(std::move(options)),
      m_spinner(new AppLoadingIndicator(AppTheme::disabledText, 24, 3, this)),
      m_ripple(new QVariantAnimation(this)) {
  a11y::setLiteralText(this, label);  // "Verify & Exit" is read with its "&"
  setCursor(Qt::PointingHandCursor);
  setFont(AppTheme::font(15, QFont::Bold));
  setFocusPolicy(Qt::StrongFocus);
  a11y::activateOnEnter(this);
  a11y::noteLastInput();
  if (m_options.width) {
    setFixedWidth(*m_options.width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  setFixedHeight(m_options.height);
  m_ripple->setStartValue(0.0);
  m_ripple->setEndValue(1.0);
  m_ripple->setDuration(450);
  m_ripple->setEasingCurve(QEasingCurve::OutCubic);
  connect(m_ripple, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_rippleProgress = value.toReal();
    update();
  });
  // Back to 0 so that `paintEvent` skips the ripple until the next press.
  connect(m_ripple, &QVariantAnimation::finished, this, [this] {
    m_rippleProgress = 0;
    update();
  });
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Needed because the button stays enabled while loading, so `clicked` still arrives then.
    if (isInteractive()) {
      m_options.onPressed();
    }
  });
  refresh();
}

void PrimaryButton::setOnPressed(std::function<void()> handler) {
  m_options.onPressed = std::move(handler);
  refresh();
}

void PrimaryButton::setLoading(bool loading) {
  m_options.isLoading = loading;
  refresh();
}

// Affects neither the enabled state nor the spinner, so a repaint is enough. The colour shows only
// while the button is interactive.
void PrimaryButton::setBackgroundColor(const QColor& color) {
  m_options.backgroundColor = color;
  update();
}

// Must run after each change to the handler or the loading flag. In effect the widget is enabled
// whenever a handler is set, loading or not; without one it is disabled even while loading.
void PrimaryButton::refresh() {
  // While loading it keeps the keyboard (a disabled widget would pass it on to the next control, or
  // refuse it back from a sheet it opened); taps are ignored all the same.
  setEnabled(isInteractive() || (m_options.onPressed && m_options.isLoading));
  m_spinner->setColor(effectiveForeground());
  m_spinner->setVisible(m_options.isLoading);
  m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
  update();
}

QColor PrimaryButton::effectiveBackground() const {
  return isInteractive() ? m_options.backgroundColor : AppTheme::disabledFill;
}

QColor PrimaryButton::effectiveForeground() const {
  return isInteractive() ? m_options.textColor : AppTheme::disabledText;
}

// 48 is the side padding, and 28 is the 20 px icon plus the 8 px gap used in `paintEvent`. An 80
// px label with an icon asks for 80 + 48 + 28 = 156.
QSize PrimaryButton::sizeHint() const {
  const QFontMetrics metrics(font());
  int width = metrics.horizontalAdvance(text()) + 48;
  if (m_options.icon) {
    width += 28;
  }
  return {m_options.width.value_or(width), m_options.height};
}

// Without a fixed width a layout may squeeze the button to 64 px; the label is then elided.
QSize PrimaryButton::minimumSizeHint() const { return {m_options.width.value_or(64), m_options.height}; }

void PrimaryButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void PrimaryButton::mousePressEvent(QMouseEvent* event) {
  if (isInteractive() && event->button() == Qt::LeftButton) {
    m_rippleCenter = event->position();
    // Starting a running animation does nothing, so it is stopped first to let a quick second
    // press begin a new ripple.
    m_ripple->stop();
    m_ripple->start();
  }
  m_doubleClick.pressed(event);
  QAbstractButton::mousePressEvent(event);
}

// Qt delivers the second press of a double click as this event. The base implementation forwards
// it to `mousePressEvent`, so an accepted one presses the button and restarts the ripple like any
// other.
void PrimaryButton::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!m_doubleClick.continuesPress(event)) {
    event->accept();
    return;
  }
  QAbstractButton::mouseDoubleClickEvent(event);
}

void PrimaryButton::focusInEvent(QFocusEvent* event) {
  m_focusRingVisible = a11y::showsFocusRing(event->reason());
  QAbstractButton::focusInEvent(event);
}

void PrimaryButton::focusOutEvent(QFocusEvent* event) {
  m_focusRingVisible = false;
  QAbstractButton::focusOutEvent(event);
}

void PrimaryButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(area, AppTheme::buttonRadius, AppTheme::buttonRadius);
  painter.fillPath(shape, effectiveBackground());

  if (isInteractive()) {
    // Hover and press overlays, then the ink ripple.
    if (isDown()) {
      painter.fillPath(shape, AppTheme::sheen(28));
    } else if (underMouse()) {
      painter.fillPath(shape, AppTheme::sheen(18));
    }
    if (m_rippleProgress > 0) {
      painter.save();
      painter.setClipPath(shape);
      // At full progress the radius is the button's diagonal, so the ink reaches every corner from
      // any press point. On a 120 by 50 button the diagonal is 130: at progress 0.5 the radius is
      // 65 and the alpha 0.11.
      const qreal radius = std::hypot(width(), height()) * m_rippleProgress;
      QColor ink = m_options.textColor;
      ink.setAlphaF(0.22 * (1.0 - m_rippleProgress));
      painter.setPen(Qt::NoPen);
      painter.setBrush(ink);
      painter.drawEllipse(m_rippleCenter, radius, radius);
      painter.restore();
    }
    if (m_options.borderSide && m_options.borderSide->style() != Qt::NoPen) {
      QPen pen = *m_options.borderSide;
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // A stroke is centred on its path, so insetting by half the pen width keeps the whole line
      // inside the widget.
      const qreal half = pen.widthF() / 2;
      painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), AppTheme::buttonRadius,
                              AppTheme::buttonRadius);
    }
    // Inside the interactive branch, so a loading button shows no ring although it may hold the
    // focus.
    if (m_focusRingVisible && hasFocus()) {
      painter.setPen(QPen(AppTheme::withOpacity(m_options.textColor, 0.6), 1.5, Qt::DotLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(area.adjusted(3, 3, -3, -3), AppTheme::buttonRadius - 3, AppTheme::buttonRadius - 3);
    }
  }
  if (m_options.isLoading) {
    return;  // the spinner alone
  }

  const QColor foreground = effectiveForeground();
  painter.setFont(font());
  painter.setPen(foreground);
  const QFontMetricsF metrics(font());
  const qreal iconSize = 20;
  const qreal gap = 8;
  // Caps the label so that 16 px stay free on each side. At width 200 with an icon the cap is 200
  // - 32 - 28 = 140: a 180 px label is elided to that, the content is 168 wide and starts at x =
  // 16.
  const qreal textWidth =
      std::min<qreal>(metrics.horizontalAdvance(text()), width() - 32 - (m_options.icon ? iconSize + gap : 0));
  const qreal contentWidth = textWidth + (m_options.icon ? gap + iconSize : 0);
  const qreal left = (width() - contentWidth) / 2;
  // The extra pixel is slack, so that rounding does not elide a label that just fits.
  const QString shown = metrics.elidedText(text(), Qt::ElideRight, textWidth + 1);
  painter.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
  if (m_options.icon) {
    AppIcons::paint(painter, *m_options.icon,
                    QRectF(left + textWidth + gap, (height() - iconSize) / 2, iconSize, iconSize), foreground);
  }
}

}  // namespace velto
