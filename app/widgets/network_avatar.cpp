/*
 * Shows a round picture in a widget slightly larger than it, which leaves room for a status ring.
 * RemoteImage holds the picture and reports through its changed signal; each report re-centres and
 * shows or hides the spinner and asks for a repaint. Painting then reads the image's current
 * state, so nothing about loading is stored here.
 */
#include "widgets/network_avatar.h"
#include "widgets/app_icons.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/remote_image.h"

#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

constexpr int kRing = 2;

}  // namespace

// `diameter` is the picture's, not the widget's. The spinner takes a third of it but at least 12:
// 60 gives 20, 30 gives 12.
NetworkAvatar::NetworkAvatar(int diameter, AppIcon fallback, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_fallback(fallback), m_image(new RemoteImage(this)) {
  m_spinner = new AppLoadingIndicator(AppTheme::primary, qMax(12, diameter / 3), 2, this);
  m_spinner->hide();
  setFixedSize(sizeHint());
  a11y::setPicture(this);  // decoration until the caller names it
  connect(m_image, &RemoteImage::changed, this, &NetworkAvatar::imageChanged);
}

// Adds the ring and one spare pixel on each side: 40 gives 46. paintEvent takes the same 3 off
// each side, which brings the circle back to 40.
QSize NetworkAvatar::sizeHint() const {
  const int side = m_diameter + 2 * (kRing + 1);
  return {side, side};
}

void NetworkAvatar::setUrl(const QString& url) { m_image->setUrl(url); }

bool NetworkAvatar::isLoading() const { return m_image->isLoading(); }

bool NetworkAvatar::hasPicture() const { return m_image->hasPicture(); }

void NetworkAvatar::imageChanged() {
  m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
  m_spinner->setVisible(m_image->isLoading());
  update();
}

void NetworkAvatar::setStatusColor(const QColor& color) {
  m_status = color;
  update();
}

void NetworkAvatar::paintEvent(QPaintEvent*) {
  const QPixmap& picture = m_image->picture();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The spare pixel keeps antialiased edges from being cut off at the widget's border.
  const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
  const QRectF circle = outer.adjusted(kRing, kRing, -kRing, -kRing);

  if (m_status.isValid()) {
    painter.setPen(QPen(m_status, kRing));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the inset of half its width makes the ring fill the band
    // between `outer` and `circle`.
    painter.drawEllipse(outer.adjusted(kRing / 2.0, kRing / 2.0, -kRing / 2.0, -kRing / 2.0));
  }
  QPainterPath clip;
  clip.addEllipse(circle);
  painter.save();
  painter.setClipPath(clip);
  if (!picture.isNull()) {
    // Scaled in device pixels, so the picture stays sharp on high-density screens.
    const QPixmap scaled = picture.scaled(circle.size().toSize() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                          Qt::SmoothTransformation);
    painter.drawPixmap(circle, scaled, QRectF(QPointF(0, 0), scaled.size()));
  } else {
    painter.fillRect(circle, AppTheme::lightGreyFill);
    if (!m_image->isLoading()) {
      const qreal inset = circle.width() * 0.22;
      AppIcons::paint(painter, m_fallback, circle.adjusted(inset, inset, -inset, -inset), AppTheme::mutedText);
    }
  }
  // Lifts the circular clip, which would otherwise cut the dot drawn next.
  painter.restore();
  if (m_status.isValid()) {
    // 28% of the diameter, at least 8: 40 gives 11.2, 24 gives 8.
    const qreal dot = qMax(8.0, m_diameter * 0.28);
    const QRectF dotRect(outer.right() - dot, outer.bottom() - dot, dot, dot);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(m_status);
    painter.drawEllipse(dotRect);
  }
}

}  // namespace velto
