/*
 * Lays out product cards by arithmetic instead of a layout, so a cell's place is known before its
 * card exists. Showing, scrolling and resizing all lead to buildVisible(), which turns the visible
 * span into a range of indexes and calls make() for the empty slots. make() runs the factory,
 * places the card and links it into the tab order. Geometry, height and range all derive from
 * columnsFor() and the cell size, so these must agree for the same width.
 */
#include "screens/add_order/widgets/product_card_grid.h"

#include "themes/app_theme.h"
#include "widgets/app_badge.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"
#include "widgets/order_ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

ProductCardGrid::ProductCardGrid(QList<ProductModel> products, CardFactory factory, QWidget* parent)
    : QWidget(parent), m_products(std::move(products)), m_factory(std::move(factory)) {
  // One slot per product at the same index; m_products and m_cards must keep equal lengths.
  m_cards.resize(m_products.size(), nullptr);
}

// Drops the previous area first, so repeated calls do not stack up connections; null just
// detaches. It makes no cards itself: they follow with the next show, scroll or resize.
void ProductCardGrid::watch(QScrollArea* area) {
  if (m_viewport) {
    m_viewport->removeEventFilter(this);
  }
  if (m_scrollBar) {
    disconnect(m_scrollBar, nullptr, this, nullptr);
  }
  m_viewport = area ? area->viewport() : nullptr;
  m_scrollBar = area ? area->verticalScrollBar() : nullptr;
  if (!area) {
    return;
  }
  m_viewport->installEventFilter(this);
  connect(m_scrollBar, &QScrollBar::valueChanged, this, &ProductCardGrid::buildVisible);
}

QWidget* ProductCardGrid::card(qsizetype index) const {
  return index >= 0 && index < m_cards.size() ? m_cards.at(index) : nullptr;
}

qsizetype ProductCardGrid::indexOf(qint64 productId) const {
  for (qsizetype i = 0; i < m_products.size(); ++i) {
    if (m_products.at(i).id == productId) {
      return i;
    }
  }
  return -1;
}

// Adding one gap to the width makes each column count as cell plus gap. A width of 630 gives 640 /
// 160 = 4 columns, 629 gives 3, and 100 gives 0, raised to 1.
int ProductCardGrid::columnsFor(int width) { return std::clamp((width + kGap) / (kMinCell + kGap), 1, 4); }

int ProductCardGrid::cellWidthFor(int width) {
  const int columns = columnsFor(width);
  // At 600 wide, three columns share 600 - 20 = 580, so a cell is 193 wide; the remainder stays
  // unused at the right. The lower bound avoids zero or negative cells.
  return std::max(1, (width - (columns - 1) * kGap) / columns);
}

int ProductCardGrid::heightForWidth(int width) const {
  const qsizetype columns = columnsFor(width);
  // Rounds up so that a partly filled last row counts: 7 products in 3 columns make (7 + 2) / 3 =
  // 3 rows.
  const qsizetype rows = (m_products.size() + columns - 1) / columns;
  if (rows == 0) {
    return 0;
  }
  // Computed in qsizetype and capped at Qt's largest widget size, so a huge catalogue cannot
  // overflow the int. Three rows at width 600 give 3 * 175 + 2 * 10 = 545.
  const qsizetype height = rows * cellHeightFor(width) + (rows - 1) * kGap;
  return static_cast<int>(std::min<qsizetype>(height, QWIDGETSIZE_MAX));
}

QRect ProductCardGrid::cellRect(qsizetype index) const {
  const int columns = columnsFor(width());
  const int cellWidth = cellWidthFor(width());
  const int cellHeight = cellHeightFor(width());
  const auto row = static_cast<int>(index / columns);
  const auto col = static_cast<int>(index % columns);
  return {col * (cellWidth + kGap), row * (cellHeight + kGap), cellWidth, cellHeight};
}

void ProductCardGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (qsizetype i = 0; i < m_cards.size(); ++i) {
    if (m_cards.at(i)) {
      m_cards.at(i)->setGeometry(cellRect(i));
    }
  }
  // minimumSizeHint() reports no height, so the explicit minimum is what keeps the rows from being
  // squeezed. It is set only when it differs, which avoids needless layout passes.
  const int needed = heightForWidth(event->size().width());
  if (minimumHeight() != needed) {
    setMinimumHeight(needed);
  }
  buildVisible();
}

void ProductCardGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  buildVisible();
}

bool ProductCardGrid::eventFilter(QObject* watched, QEvent* event) {
  // A taller viewport uncovers rows without moving the scroll bar or resizing the grid, so its
  // resize has to be watched too.
  if (m_viewport && watched == m_viewport.data() && event->type() == QEvent::Resize) {
    buildVisible();
  }
  return QWidget::eventFilter(watched, event);
}

void ProductCardGrid::buildVisible() {
  // A hidden grid makes nothing; showEvent() catches up.
  if (m_products.isEmpty() || !isVisible()) {
    return;
  }
  // The part of the grid in view: the scroll area's viewport mapped onto the grid, or (outside a
  // scroll area) the grid's own height.
  int top = 0;
  int height = this->height();
  if (m_viewport && m_viewport->isAncestorOf(this)) {
    // The viewport's top edge in grid coordinates, which is the scrolled distance; it is negative
    // while the grid starts below that edge.
    top = mapFrom(m_viewport, QPoint(0, 0)).y();
    height = m_viewport->height();
  }
  if (height <= 0) {
    return;
  }
  const int columns = columnsFor(width());
  const int rowHeight = cellHeightFor(width()) + kGap;
  const int first = std::max(0, top / rowHeight);
  // With a width of 630, rows are 136 + 10 = 146 apart. At top 300 and height 500, first is 2 and
  // last is 1300 / 146 = 8, so indexes 8 to 35 are made, cut off at the number of products.
  const int last = std::max(0, top + 2 * height) / rowHeight;
  const qsizetype begin = std::min<qsizetype>(m_products.size(), static_cast<qsizetype>(first) * columns);
  const qsizetype end = std::min<qsizetype>(m_products.size(), static_cast<qsizetype>(last + 1) * columns);
  for (qsizetype i = begin; i < end; ++i) {
    if (!m_cards.at(i)) {
      make(i);
    }
  }
}

QWidget* ProductCardGrid::ensureBuilt(qsizetype index) {
  if (index < 0 || index >= m_cards.size()) {
    return nullptr;
  }
  return m_cards.at(index) ? m_cards.at(index) : make(index);
}

QWidget* ProductCardGrid::make(qsizetype index) {
  // The factory must return a widget, not null, and should parent it to the grid, since the
  // geometry is in grid coordinates.
  QWidget* made = m_factory(m_products.at(index), this);
  // Stored before chainFocus(), which reads the card back from its slot.
  m_cards[index] = made;
  ++m_built;
  made->setGeometry(cellRect(index));
  chainFocus(index);
  // A child added to a parent that is already visible stays hidden until shown; otherwise it
  // appears together with the grid.
  if (isVisible()) {
    made->show();
  }
  return made;
}

void ProductCardGrid::chainFocus(qsizetype index) {
  // Right after the nearest made card before it; failing that, right before the nearest made card
  // after it; failing both (the first card made), right after the last widget ahead of the grid
  // that takes the focus.
  QWidget* made = m_cards.at(index);
  // Cards can be made out of order, by a jump of the scroll bar or by ensureBuilt(), so the
  // nearest neighbour may be several slots away.
  for (qsizetype i = index - 1; i >= 0; --i) {
    if (m_cards.at(i)) {
      QWidget::setTabOrder(m_cards.at(i), made);
      return;
    }
  }
  QWidget* anchor = this;
  for (qsizetype i = index + 1; i < m_cards.size(); ++i) {
    if (m_cards.at(i)) {
      anchor = m_cards.at(i);
      break;
    }
  }
  // The focus chain is a ring, so the walk ends when it comes back to the anchor. Widgets inside
  // the grid are skipped, as they do not lie ahead of it.
  for (QWidget* before = anchor->previousInFocusChain(); before && before != anchor;
       before = before->previousInFocusChain()) {
    if (before != made && before->focusPolicy() != Qt::NoFocus && !isAncestorOf(before)) {
      QWidget::setTabOrder(before, made);
      if (anchor != this) {
        // The second link keeps the later card directly behind the new one.
        QWidget::setTabOrder(made, anchor);
      }
      return;
    }
  }
}

OrderTapCard* ProductCardGrid::makeCard(const ProductModel& product, bool added, QWidget* parent) {
  auto* card = new OrderTapCard(parent);
  card->setObjectName(QStringLiteral("product_card"));
  // Built from the product id, so the key stays the same when the card is made anew.
  card->setProperty(order_ui::kFocusKey, QStringLiteral("product:%1").arg(product.id));
  card->setProperty("productId", product.id);
  const QString name = product.name.value_or(QString());
  // An absent variant list counts as zero.
  const qsizetype variants = product.variants ? product.variants->size() : 0;
  card->setAccessibleName(name);
  card->setAccessibleDescription(
      QStringLiteral("%1 variants%2").arg(variants).arg(added ? QStringLiteral(", added") : QString()));
  card->setLook(Qt::white, added ? AppTheme::primary : AppTheme::divider, added ? 2 : 1, 12);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(8, 8, 8, 10);
  column->setSpacing(4);
  auto* image = new OrderProductImage(AppIcon::Food, AppIcon::Food, card);
  // The picture takes the height left over by the two text lines, as the cell's size is fixed by
  // the grid.
  image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  image->setMinimumHeight(40);
  if (product.images && !product.images->isEmpty()) {
    image->setUrl(product.images->first().imageUrl);
  }
  column->addWidget(image, 1);
  auto* title = new OrderElidedLabel(name, card);
  title->setFont(AppTheme::font(14, QFont::DemiBold));
  column->addWidget(title);
  auto* meta = new QHBoxLayout();
  meta->setSpacing(6);
  meta->addWidget(kit::text(QStringLiteral("%1 variants").arg(variants), 12, QFont::Normal, AppTheme::mutedText, card));
  meta->addStretch(1);
  if (added) {
    AppBadge::Options badge;
    badge.backgroundColor = AppTheme::primary;
    badge.fontSize = 10;
    auto* mark = new AppBadge(QStringLiteral("Added"), badge, card);
    mark->setObjectName(QStringLiteral("product_added"));
    meta->addWidget(mark);
  }
  column->addLayout(meta);
  return card;
}

}  // namespace velto
