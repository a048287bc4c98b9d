/*
 * Paints the bar from two animations: one fades the opacity, the other loops a phase from 0 to 1.
 * Each step stores its value and requests a repaint, which places the segments from the phase. The
 * sweep outlives the loading state until the fade-out has finished.
 */
#include "widgets/silent_loading_bar.h"

#include <QPainter>
#include <QVariantAnimation>

namespace velto {

SilentLoadingBar::SilentLoadingBar(bool isVisible, QColor color, QWidget* parent)
    : QWidget(parent),
      m_loading(isVisible),
      m_color(color),
      m_opacity(isVisible ? 1.0 : 0.0),
      m_fade(new QVariantAnimation(this)),
      m_sweep(new QVariantAnimation(this)) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  m_fade->setDuration(kFadeMs);
  connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_opacity = value.toReal();
    update();
  });
  connect(m_fade, &QVariantAnimation::finished, this, [this] {
    // A finished fade-in must leave the sweep running.
    if (!m_loading) {
      m_sweep->stop();
    }
  });
  m_sweep->setStartValue(0.0);
  m_sweep->setEndValue(1.0);
  m_sweep->setDuration(1800);
  m_sweep->setLoopCount(-1);
  connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_phase = value.toReal();
    update();
  });
  if (m_loading) {
    m_sweep->start();
  }
}

void SilentLoadingBar::setLoading(bool loading) {
  if (loading == m_loading) {
    return;
  }
  m_loading = loading;
  m_fade->stop();
  // Starting from the current opacity avoids a jump when the state flips mid-fade.
  m_fade->setStartValue(m_opacity);
  m_fade->setEndValue(loading ? 1.0 : 0.0);
  if (loading) {
    m_sweep->start();
  }
  m_fade->start();
}

void SilentLoadingBar::paintEvent(QPaintEvent*) {
  if (m_opacity <= 0) {
    return;
  }
  QPainter painter(this);
  painter.setOpacity(m_opacity);
  const qreal w = width();
  // Two segments travel across the track, like the Material indeterminate bar.
  auto segment = [&](qreal head, qreal length) {
    const qreal left = std::max(0.0, (head - length) * w);
    const qreal right = std::min(w, head * w);
    if (right > left) {
      painter.fillRect(QRectF(left, 0, right - left, height()), m_color);
    }
  };
  // At phase 0.5 the heads stand at 0.8 and 0.11 of the width, filling 0.35 to 0.8 and 0 to 0.11.
  // Before phase 0.45 the second head is negative and draws nothing.
  segment(m_phase * 1.6, 0.45);
  segment((m_phase - 0.45) * 2.2, 0.3);
}

}  // namespace velto
