/*
 * Paints a rotating arc from a single phase that a looping animation moves from 0 to 1. Showing
 * the widget starts the animation and hiding it stops it, so a hidden spinner asks for no
 * repaints.
 */
#include "widgets/app_loading_indicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace velto {

AppLoadingIndicator::AppLoadingIndicator(QColor color, int size, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), m_color(color), m_size(size), m_strokeWidth(strokeWidth), m_animation(new QVariantAnimation(this)) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  m_animation->setStartValue(0.0);
  m_animation->setEndValue(1.0);
  m_animation->setDuration(1400);
  m_animation->setLoopCount(-1);
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_phase = value.toReal();
    update();
  });
}

void AppLoadingIndicator::setColor(const QColor& color) {
  m_color = color;
  update();
}

void AppLoadingIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_animation->start();
}

void AppLoadingIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_animation->stop();
}

void AppLoadingIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(m_color, m_strokeWidth);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // Half the pen lies outside the arc's path; this inset keeps the stroke within the widget.
  const qreal inset = m_strokeWidth / 2 + 0.5;
  const QRectF arcRect = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // The arc grows and shrinks while the whole turns, as the Material spinner does.
  const qreal sweep = 40 + 230 * (0.5 - 0.5 * std::cos(m_phase * 2 * M_PI));
  // Two whole turns per loop, so phase 1 meets phase 0 without a jump; the sweep likewise goes 40,
  // 270, 40 degrees. drawArc counts sixteenths of a degree, negative being clockwise.
  const qreal start = -m_phase * 720;
  painter.drawArc(arcRect, qRound(start * 16), qRound(-sweep * 16));
}

}  // namespace velto
