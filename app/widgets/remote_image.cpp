/*
 * Loads one picture at a time from a web address or a local file and reports each outcome through
 * a single signal. Setting a source first drops any running download, then ends in settle(), which
 * stores status and picture together. Web pictures come from the shared cache when possible;
 * otherwise a download starts, and finished() decodes it, caches it and settles again. The client
 * and cache are shared by all instances, while the reply and address belong to one.
 */
#include "widgets/remote_image.h"

#include "themes/app_theme.h"

#include <QCache>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QUrl>

namespace velto {

namespace {

// Created on first use and never deleted, so it is not torn down after the application object at
// exit.
QNetworkAccessManager& remoteImageClient() {
  static auto* client = new QNetworkAccessManager();
  return *client;
}

// Decoded pictures by address, weighed in KiB: at most 64 MiB for the run.
QCache<QString, QPixmap>& remoteImageCache() {
  static QCache<QString, QPixmap> cache(64 * 1024);
  return cache;
}

// The cost assumes 4 bytes a pixel: 256x256 weighs 256 KiB, so 256 such pictures fill the cache.
// Tiny pictures round down to 0 and are raised to 1, so that they count at all. The cache owns the
// copy and deletes it at once if it alone exceeds the limit.
void remember(const QString& address, const QPixmap& picture) {
  const qsizetype kib = qMax<qsizetype>(1, qsizetype(picture.width()) * picture.height() * 4 / 1024);
  remoteImageCache().insert(address, new QPixmap(picture), kib);
}

}  // namespace

RemoteImage::RemoteImage(QObject* parent) : QObject(parent) {}

RemoteImage::~RemoteImage() { abort(); }

void RemoteImage::abort() {
  if (m_reply) {
    // Disconnecting comes first because aborting a reply emits its finished signal, which would
    // otherwise settle this object as failed.
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
  }
}

// Without a picture argument the old one is cleared, so nothing stale shows while loading or after
// a failure.
void RemoteImage::settle(Status status, QPixmap picture) {
  m_status = status;
  m_picture = std::move(picture);
  Q_EMIT changed();
}

void RemoteImage::setUrl(const QString& address) {
  const QString next = address.trimmed();
  if (next == m_address && m_status != Status::Empty) {
    return;
  }
  // The old reply must go before the address changes: finished() caches under `m_address` and
  // would file the old picture under the new address.
  abort();
  m_address = next;
  if (next.isEmpty()) {
    settle(Status::Empty);
    return;
  }
  // The cache keeps ownership and may evict the entry at a later insert, so the picture is copied
  // at once.
  if (const QPixmap* cached = remoteImageCache().object(next)) {
    settle(Status::Loaded, *cached);
    return;
  }
  const QUrl url(next);
  if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
    settle(Status::Failed);
    return;
  }
  m_reply = remoteImageClient().get(QNetworkRequest(url));
  connect(m_reply, &QNetworkReply::finished, this, &RemoteImage::finished);
  settle(Status::Loading);
}

// Reads the file at once and bypasses the cache, so choosing the same path again picks up changed
// contents.
void RemoteImage::setFile(const QString& path) {
  abort();
  m_address = path;
  if (path.isEmpty()) {
    settle(Status::Empty);
    return;
  }
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QPixmap picture = QPixmap::fromImage(reader.read());
  settle(picture.isNull() ? Status::Failed : Status::Loaded, picture);
}

void RemoteImage::finished() {
  QNetworkReply* reply = m_reply;
  m_reply = nullptr;
  if (!reply) {
    return;
  }
  // Deletion is deferred because this runs inside the reply's own signal.
  reply->deleteLater();
  const QPixmap picture = reply->error() == QNetworkReply::NoError ? decode(reply->readAll()) : QPixmap();
  if (picture.isNull()) {
    settle(Status::Failed);
    return;
  }
  remember(m_address, picture);
  settle(Status::Loaded, picture);
}

// The clip and render hints stay set on the painter, so a caller that goes on to draw outside
// `box` must save and restore it.
std::optional<QRectF> RemoteImage::paintRounded(QPainter& painter, const QRectF& box, qreal radius) const {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  painter.setClipPath(clip);
  if (m_picture.isNull()) {
    painter.fillRect(box, AppTheme::lightGreyFill);
    return box;
  }
  painter.fillRect(box, Qt::white);
  // The picture covers the box and the clip trims it: 400x200 in a 100x100 box becomes 200x100,
  // starting 50 left of the box.
  const QSizeF scaled = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                      scaled.height());
  painter.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
  return std::nullopt;
}

QPixmap RemoteImage::decode(const QByteArray& bytes) {
  QPixmap picture;
  if (picture.loadFromData(bytes)) {
    return picture;
  }
  QSvgRenderer svg(bytes);
  if (!svg.isValid()) {
    return {};
  }
  QSize size = svg.defaultSize();
  if (size.isEmpty()) {
    size = QSize(256, 256);
  }
  // Scales up as well as down to fit 256x256: 24x24 becomes 256x256, and 512x256 becomes 256x128.
  size.scale(256, 256, Qt::KeepAspectRatio);
  QPixmap drawn(size);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  svg.render(&painter);
  return drawn;
}

}  // namespace velto
