/*
 * Turns the product, variant and pricing tree into one flat list with a row per pricing, keeping
 * the rows whose names match the words of a query.
 */
#include "screens/add_order/models/pricing_flattener.h"

#include <QRegularExpression>

namespace velto {

namespace {
// A function-local static, so the pattern is built once, on first use.
const QRegularExpression& blanks() {
  static const QRegularExpression pattern(QStringLiteral("\\s+"));
  return pattern;
}
}  // namespace

// "  Iced  Tea " gives "iced" and "tea"; unlike in flatten(), blank text gives an empty list.
QStringList PricingFlattener::searchWords(const QString& text) {
  return text.trimmed().toLower().split(blanks(), Qt::SkipEmptyParts);
}

QList<SearchablePricingItem> PricingFlattener::flatten(const QList<ProductModel>& products, const QString& query) {
  // An empty query gives one empty word, which every name holds.
  const QStringList words = query.trimmed().toLower().split(blanks());
  QList<SearchablePricingItem> rows;
  for (const ProductModel& product : products) {
    // A product without variants has no pricing to list and so adds no row.
    if (!product.variants) {
      continue;
    }
    const QString productName = product.name.value_or(QString());
    const QString productKey = productName.toLower();
    std::optional<QString> imageUrl;
    if (product.images && !product.images->isEmpty()) {
      imageUrl = product.images->first().imageUrl;
    }
    for (const VariantModel& variant : *product.variants) {
      const QString variantKey = variant.name.toLower();
      if (!variant.pricings) {
        continue;
      }
      for (const PricingModel& pricing : *variant.pricings) {
        const QString pricingName = pricing.name.value_or(QString());
        const QString pricingKey = pricingName.toLower();
        bool kept = true;
        for (const QString& word : words) {
          // Each word must occur in at least one of the three names, not all in the same one:
          // "latte large" finds the pricing "Large" of the product "Latte".
          if (!productKey.contains(word) && !variantKey.contains(word) && !pricingKey.contains(word)) {
            kept = false;
            break;
          }
        }
        if (!kept) {
          continue;
        }
        rows.append(SearchablePricingItem{pricing.id, product.id, productName, imageUrl, variant.name, pricingName,
                                          pricing.price.value_or(0.0)});
      }
    }
  }
  return rows;
}

}  // namespace velto
