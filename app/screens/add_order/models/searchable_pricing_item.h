#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// One row of the flat pricing search: a price line of a product's variant with what the row shows.
struct SearchablePricingItem {
  qint64 pricingId = 0;
  qint64 productId = 0;
  QString productName;
  std::optional<QString> imageUrl;  // the product's first picture
  QString variantName;
  QString pricingName;
  double price = 0;

  bool operator==(const SearchablePricingItem&) const = default;
};

}  // namespace velto
