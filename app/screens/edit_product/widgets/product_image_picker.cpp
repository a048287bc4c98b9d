/*
 * Draws a strip of picture tiles that scrolls sideways, with an add tile at its end while there is
 * room. A click on a tile's badge starts ImageItem::remove, which marks tile and badge busy,
 * awaits the caller's action for that picture and then settles both again. The strip does not
 * change its own list: the tiles are built once from the URLs, and the upload and the removal are
 * left to the callbacks.
 */
#include "screens/edit_product/widgets/product_image_picker.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/order_ui.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

// The round remove badge: a red cross, or a small spinner while the removal runs.
class RemoveBadge : public QAbstractButton {
 public:
  explicit RemoveBadge(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("remove_image"));
    setAccessibleName(QStringLiteral("Remove picture"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    a11y::activateOnEnter(this);
    setFixedSize(24, 24);
  }
  // Set from outside by ImageItem::remove; being a plain field it repaints nothing, so each change
  // has to be followed by update().
  bool busy = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::shadow(30), 1));
    painter.setBrush(AppTheme::sheen(235));
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QPen pen(AppTheme::error, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    if (busy) {
      // Qt counts arc angles in sixteenths of a degree: 270 * 16 = 4320 is three quarters of a
      // circle, starting at three o'clock.
      painter.drawArc(QRectF(c - QPointF(5, 5), c + QPointF(5, 5)), 0, 270 * 16);
    } else {
      painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
      painter.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
    }
    if (hasFocus()) {
      a11y::paintFocusRing(painter, QRectF(rect()), 12);
    }
  }
};

}  // namespace

ImageItem::ImageItem(std::optional<QString> url, bool isAddTile, bool loading, RemoveAction onRemove, QWidget* parent)
    : QAbstractButton(parent), m_addTile(isAddTile), m_loading(loading), m_onRemove(std::move(onRemove)) {
  setFixedSize(100, 100);
  setCursor(Qt::PointingHandCursor);
  // A picture tile takes no keyboard focus itself; its badge does, so Tab stops once per picture.
  setFocusPolicy(isAddTile ? Qt::StrongFocus : Qt::NoFocus);
  a11y::activateOnEnter(this);
  if (isAddTile) {
    setObjectName(QStringLiteral("add_image"));
    setAccessibleName(loading ? QStringLiteral("Uploading") : QStringLiteral("Add picture"));
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    if (loading) {
      column->addWidget(new AppLoadingIndicator(AppTheme::primary, 20, 2, this), 0, Qt::AlignHCenter);
    } else {
      column->addWidget(AppIcons::label(AppIcon::Image, 28, AppTheme::mutedText, this), 0, Qt::AlignHCenter);
    }
    column->addWidget(kit::text(loading ? QStringLiteral("Uploading") : QStringLiteral("Add"), 12, QFont::Normal,
                                AppTheme::mutedText, this),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return;
  }
  setObjectName(QStringLiteral("image_tile"));
  setAccessibleName(QStringLiteral("Picture"));
  m_image = new OrderProductImage(AppIcon::Image, AppIcon::ImageOff, this);
  m_image->setFixedBox(100, 100);
  m_image->setUrl(url);
  m_image->move(0, 0);
  m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (m_onRemove) {
    auto* badge = new RemoveBadge(this);
    // 24 px wide and 6 px in from the right edge: 100 - 6 - 24 = 70. The badge is created after
    // the picture, so it lies on top of it.
    badge->move(100 - 6 - 24, 6);
    m_badge = badge;
    connect(badge, &QAbstractButton::clicked, this, [this] {
      if (!m_removing) {
        detach(remove(), QStringLiteral("ImageItem.remove"));
      }
    });
  }
}

// Runs from the badge's click, so m_badge is set. Nothing is taken out of the strip here; the tile
// returns to its idle look whether the action succeeds or throws.
QCoro::Task<> ImageItem::remove() {
  const AwaitGuard guard = m_awaits.guard();
  m_removing = true;
  static_cast<RemoveBadge*>(m_badge)->busy = true;
  m_badge->update();
  // The badge settles however the removal ends; a failure goes on to the caller.
  const auto settle = qScopeGuard([this, &guard] {
    // The tile may be gone when the action ends, and then its fields must not be touched. settle
    // is declared after guard and so is destroyed first, which keeps the captured reference valid.
    if (guard) {
      m_removing = false;
      static_cast<RemoveBadge*>(m_badge)->busy = false;
      m_badge->update();
    }
  });
  co_await m_onRemove();
}

void ImageItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(AppTheme::inputBorder, 1.5));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
  if (hasFocus()) {
    a11y::paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 16);
  }
}

ProductImagePicker::ProductImagePicker(QStringList urls, bool busy, std::function<QCoro::Task<>(int index)> onRemove,
                                       std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("image_strip"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = framelessScrollArea(this);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Holds a 100 px tile, its 4 px margins above and below, and 4 px to spare.
  scroll->setFixedHeight(112);
  auto* row = new QWidget(scroll);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(12);
  for (int i = 0; i < urls.size(); ++i) {
    // The lambda keeps the index the picture had when the strip was built, so after a removal the
    // strip has to be built anew. Being a real callable, it also gives each picture tile a badge.
    auto* tile = new ImageItem(
        urls.at(i), false, false, [onRemove, i]() { return onRemove(i); }, row);
    // Named by their place, so that a screen reader tells the tiles and their badges apart.
    tile->setAccessibleName(QStringLiteral("Picture %1 of %2").arg(i + 1).arg(urls.size()));
    if (QAbstractButton* badge = tile->removeBadge()) {
      badge->setAccessibleName(QStringLiteral("Remove picture %1").arg(i + 1));
    }
    m_tiles.append(tile);
    layout->addWidget(tile);
  }
  // With three pictures there is no add tile and addTile() returns null.
  if (urls.size() < kMaxImages) {
    m_add = new ImageItem(std::nullopt, true, busy, {}, row);
    connect(m_add, &QAbstractButton::clicked, this, [onAdd = std::move(onAdd)] { onAdd(); });
    layout->addWidget(m_add);
  }
  layout->addStretch(1);
  scroll->setWidget(row);
  outer->addWidget(scroll);
}

}  // namespace velto
