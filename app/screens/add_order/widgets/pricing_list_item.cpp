/*
 * Builds the rows of the flat pricing search and the page that groups them into one card per
 * product. groupedPage() first sorts the rows into groups, then makes a card for each group and a
 * PricingListItem for each row, asking the quantity callback once per row. A row is a snapshot:
 * its buttons only call back, and nothing here updates its amount or count, so a cart change shows
 * only when new rows are built.
 */
#include "screens/add_order/widgets/pricing_list_item.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

namespace velto {

PricingListItem::PricingListItem(SearchablePricingItem item, qint64 quantity, std::function<void()> onAdd,
                                 std::function<void()> onRemove, QWidget* parent)
    : OrderRoundedBox(parent), m_item(std::move(item)), m_quantity(quantity) {
  setObjectName(QStringLiteral("PricingListItem"));
  setLook(Qt::white, quantity > 0 ? AppTheme::primary : AppTheme::divider, quantity > 0 ? 1.5 : 1.0);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(10);
  auto* image = new OrderProductImage(AppIcon::ImageOff, AppIcon::Image, this);
  image->setFixedBox(40, 40);
  image->setUrl(m_item.imageUrl);
  row->addWidget(image);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  const QString title = m_item.variantName + QStringLiteral(" - ") + m_item.pricingName;
  auto* name = new OrderElidedLabel(title, this);
  name->setFont(AppTheme::font(14, QFont::Medium));
  texts->addWidget(name);
  // A row in the cart shows its line total, one outside it the unit price: at a price of 250, a
  // quantity of 3 shows 750 and a quantity of 0 shows 250.
  const double amount = quantity > 0 ? m_item.price * static_cast<double>(quantity) : m_item.price;
  texts->addWidget(kit::text(order_ui::npr(amount), 13, QFont::Normal, AppTheme::mutedText, this));
  row->addLayout(texts, 1);
  // The spoken name adds the product, which the visible title leaves to the group's header, so
  // that the buttons of similar rows can be told apart.
  const QString spoken = m_item.productName + QLatin1Char(' ') + title;
  m_minus = new RoundIconButton(AppIcon::Minus, QStringLiteral("Remove one ") + spoken, 28, this);
  m_minus->setEnabled(quantity > 0);
  auto* count = kit::text(QString::number(quantity), 14, QFont::Bold,
                          quantity > 0 ? AppTheme::onSurface : AppTheme::hintText, this);
  count->setAccessibleName(QStringLiteral("Quantity %1").arg(quantity));
  count->setMinimumWidth(24);
  count->setAlignment(Qt::AlignCenter);
  m_plus = new RoundIconButton(AppIcon::Plus, QStringLiteral("Add one ") + spoken, 28, this);
  row->addWidget(m_minus);
  row->addWidget(count);
  row->addWidget(m_plus);
  connect(m_plus, &QAbstractButton::clicked, this, [onAdd] {
    if (onAdd) {
      onAdd();
    }
  });
  // Checks the quantity the row was built with, so a click emitted on a row at zero never reaches
  // the remove action.
  connect(m_minus, &QAbstractButton::clicked, this, [this, onRemove] {
    if (m_quantity > 0 && onRemove) {
      onRemove();
    }
  });
}

// The page is returned without a parent, so the caller must take ownership. All three callbacks
// must be callable: the rows get wrappers around them, which pass the row's own empty check even
// when the wrapped function is empty.
QWidget* PricingListItem::groupedPage(const QList<SearchablePricingItem>& rows, const QString& objectName,
                                      const QMargins& margins, const std::function<qint64(qint64 pricingId)>& quantity,
                                      const std::function<void(const SearchablePricingItem&)>& onAdd,
                                      const std::function<void(const SearchablePricingItem&)>& onRemove) {
  auto* page = new QWidget();
  page->setObjectName(objectName);
  // The name becomes an ID selector, which keeps the transparent background off the cards inside;
  // it must therefore be usable as a style sheet ID.
  page->setStyleSheet(AppTheme::themed(QStringLiteral("#%1 { background: transparent; }")).arg(objectName));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(margins);
  column->setSpacing(24);
  // QHash keeps no order, so the first appearance of each product is recorded apart. Rows of
  // products 7, 3, 7 give order 7, 3, with both rows of 7 in the first card.
  QList<qint64> order;
  QHash<qint64, QList<SearchablePricingItem>> groups;
  for (const SearchablePricingItem& row : rows) {
    if (!groups.contains(row.productId)) {
      order.append(row.productId);
    }
    groups[row.productId].append(row);
  }
  for (qint64 productId : order) {
    const QList<SearchablePricingItem>& group = groups[productId];
    auto* card = new OrderRoundedBox(page);
    card->setObjectName(QStringLiteral("pricing_group"));
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(AppIcons::label(AppIcon::Box, 18, AppTheme::primary, card));
    auto* title = new OrderElidedLabel(group.first().productName, card);
    title->setFont(AppTheme::font(15, QFont::Bold));
    header->addWidget(title, 1);
    inner->addLayout(header);
    for (const SearchablePricingItem& row : group) {
      // The lambdas copy the row and the callback because they run long after the loop and the
      // caller's arguments are gone.
      auto* item = new PricingListItem(
          row, quantity(row.pricingId), [onAdd, row] { onAdd(row); }, [onRemove, row] { onRemove(row); }, card);
      item->plusButton()->setProperty(order_ui::kFocusKey, QStringLiteral("plus:%1").arg(row.pricingId));
      item->minusButton()->setProperty(order_ui::kFocusKey, QStringLiteral("minus:%1").arg(row.pricingId));
      inner->addWidget(item);
    }
    column->addWidget(card);
  }
  // Takes up the spare height, so a few cards stay at the top instead of spreading out.
  column->addStretch(1);
  return page;
}

}  // namespace velto
