/*
 * Builds the privacy-policy address from the configured site, and draws an SVG resource centred in
 * a widget. The renderer is made once, after the resource file is registered, and each paint fits
 * the drawing to the widget's current size.
 */
#include "widgets/brand.h"

#include "velto_build_config.h"
#include "widgets/accessibility.h"

#include <QPainter>
#include <QSvgRenderer>

// Q_INIT_RESOURCE must not be used inside a namespace, hence this global helper.
static void initShellResources() { Q_INIT_RESOURCE(shell); }

namespace velto {

QString Brand::privacyPolicyUrl() {
  QString site = QStringLiteral(VELTO_WEBSITE_URL);
  // A loop, so a site ending in "//" still gives a single slash before the page name.
  while (site.endsWith(QLatin1Char('/'))) {
    site.chop(1);
  }
  return site + QStringLiteral("/privacy-policy");
}

BrandImage::BrandImage(const QString& resource, QSize size, QWidget* parent) : QWidget(parent), m_size(size) {
  static const bool loaded = (initShellResources(), true);
  Q_UNUSED(loaded);
  m_renderer = new QSvgRenderer(resource, this);
  setMinimumSize(size);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  a11y::describe(this, QAccessible::Graphic);
}

BrandImage::~BrandImage() = default;

bool BrandImage::isValid() const { return m_renderer->isValid(); }

void BrandImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QSizeF natural = m_renderer->defaultSize();
  if (natural.isEmpty()) {
    natural = m_size;
  }
  // A 100x50 drawing in a 60x60 widget becomes 60x30, drawn 15 px from the top.
  natural.scale(size(), Qt::KeepAspectRatio);
  const QRectF target((width() - natural.width()) / 2, (height() - natural.height()) / 2, natural.width(),
                      natural.height());
  m_renderer->render(&painter, target);
}

}  // namespace velto
