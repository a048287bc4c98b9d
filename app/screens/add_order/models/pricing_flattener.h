#pragma once

#include "models/product_model/product_model.h"
#include "screens/add_order/models/searchable_pricing_item.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velto {

// Turns catalogue products into searchable price-line rows.
class PricingFlattener {
 public:
  // Every price line of `products` (products, then variants, then price lines, in list order)
  // for which each word of `query` (trimmed, lower-cased, split at runs of white space) occurs in
  // the product, the variant or the price line's name. An empty query keeps every line.
  static QList<SearchablePricingItem> flatten(const QList<ProductModel>& products, const QString& query);

  // The words of a search text: trimmed, lower-cased and split at runs of white space, empty pieces
  // dropped.
  static QStringList searchWords(const QString& text);
};

}  // namespace velto
