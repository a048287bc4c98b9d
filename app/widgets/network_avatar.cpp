#include "widgets/network_avatar.h"

#include "core/themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_loading_indicator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

// One client for every avatar of the run; the platform's HTTP cache is not needed for a handful
// of small pictures.
QNetworkAccessManager& pictureClient() {
  static auto* client = new QNetworkAccessManager();
  return *client;
}

constexpr int kRing = 2;

}  // namespace

NetworkAvatar::NetworkAvatar(int diameter, ShellIcon fallback, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_fallback(fallback) {
  m_spinner = new AppLoadingIndicator(AppTheme::primary, qMax(12, diameter / 3), 2, this);
  m_spinner->hide();
  setFixedSize(sizeHint());
  a11y::setPicture(this);  // decoration until the caller names it
}

NetworkAvatar::~NetworkAvatar() {
  if (m_reply) {
    m_reply->abort();
  }
}

QSize NetworkAvatar::sizeHint() const {
  const int side = m_diameter + 2 * (kRing + 1);
  return {side, side};
}

void NetworkAvatar::setUrl(const QString& url) {
  if (url == m_url) {
    return;
  }
  m_url = url;
  m_picture = QPixmap();
  if (m_reply) {
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply = nullptr;
  }
  const QUrl address(url);
  if (url.isEmpty() || !address.isValid() || address.scheme().isEmpty()) {
    m_spinner->hide();
    update();
    return;
  }
  m_reply = pictureClient().get(QNetworkRequest(address));
  m_reply->setParent(this);
  connect(m_reply, &QNetworkReply::finished, this, &NetworkAvatar::finished);
  m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
  m_spinner->show();
  update();
}

void NetworkAvatar::finished() {
  QNetworkReply* reply = m_reply;
  m_reply = nullptr;
  m_spinner->hide();
  if (reply) {
    if (reply->error() == QNetworkReply::NoError) {
      m_picture.loadFromData(reply->readAll());
    }
    reply->deleteLater();
  }
  update();
}

void NetworkAvatar::setStatusColor(const QColor& color) {
  m_status = color;
  update();
}

void NetworkAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
  const QRectF circle = outer.adjusted(kRing, kRing, -kRing, -kRing);

  if (m_status.isValid()) {
    painter.setPen(QPen(m_status, kRing));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(outer.adjusted(kRing / 2.0, kRing / 2.0, -kRing / 2.0, -kRing / 2.0));
  }
  QPainterPath clip;
  clip.addEllipse(circle);
  painter.save();
  painter.setClipPath(clip);
  if (!m_picture.isNull()) {
    const QPixmap scaled = m_picture.scaled(circle.size().toSize() * devicePixelRatioF(),
                                            Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap(circle, scaled, QRectF(QPointF(0, 0), scaled.size()));
  } else {
    painter.fillRect(circle, AppTheme::lightGreyFill);
    if (!m_reply) {
      const qreal inset = circle.width() * 0.22;
      ShellIcons::paint(painter, m_fallback, circle.adjusted(inset, inset, -inset, -inset), AppTheme::mutedText);
    }
  }
  painter.restore();
  if (m_status.isValid()) {
    const qreal dot = qMax(8.0, m_diameter * 0.28);
    const QRectF dotRect(outer.right() - dot, outer.bottom() - dot, dot, dot);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(m_status);
    painter.drawEllipse(dotRect);
  }
}

}  // namespace velto
