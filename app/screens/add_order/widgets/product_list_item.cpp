/*
 * Builds one product row as a clickable card: the constructor lays out picture, name and variant
 * count from the product it stores, and a click on the card runs the callback it was given.
 */
#include "screens/add_order/widgets/product_list_item.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velto {

QString ProductListItem::variantsText(const ProductModel& product) {
  // An absent variants list counts as zero, so the text reads "0 Variants" and the empty optional
  // is not dereferenced.
  const qsizetype count = product.variants ? product.variants->size() : 0;
  return QString::number(count) + QStringLiteral(" Variants");
}

ProductListItem::ProductListItem(ProductModel product, std::function<void()> onTap, QWidget* parent)
    : OrderTapCard(parent), m_product(std::move(product)) {
  setObjectName(QStringLiteral("ProductListItem"));
  setLook(Qt::white, AppTheme::divider, 1, 12);
  const QString name = m_product.name.value_or(QString());
  setAccessibleName(name);
  setAccessibleDescription(variantsText(m_product));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 14, 10);
  row->setSpacing(12);
  auto* image = new OrderProductImage(AppIcon::ImageOff, AppIcon::Image, this);
  image->setFixedBox(56, 56);
  // first() needs a non-empty list, so without pictures no URL is set.
  if (m_product.images && !m_product.images->isEmpty()) {
    image->setUrl(m_product.images->first().imageUrl);
  }
  row->addWidget(image);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  auto* title = new OrderElidedLabel(name, this);
  title->setObjectName(QStringLiteral("product_list_name"));
  title->setFont(AppTheme::font(15, QFont::DemiBold));
  texts->addWidget(title);
  auto* variants = kit::text(variantsText(m_product), 13, QFont::Normal, AppTheme::mutedText, this);
  variants->setObjectName(QStringLiteral("product_list_variants"));
  texts->addWidget(variants);
  row->addLayout(texts, 1);
  row->addWidget(AppIcons::label(AppIcon::Plus, 22, AppTheme::primary, this));
  // The callback moves into the connection and lives as long as the row. Calling an empty
  // std::function would throw, hence the test.
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) {
      onTap();
    }
  });
}

}  // namespace velto
