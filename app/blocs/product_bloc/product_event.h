/*
 * Describes the requests a product list accepts, each a small value compared by its fields,
 * gathered in one variant.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace velto {

// Load the products of a branch, optionally those matching a search text.
struct FetchProducts {
  qint64 branchId = 0;
  // No text and an empty text differ under ==, though neither makes ProductBloc pause as for a
  // search.
  std::optional<QString> query;
  bool operator==(const FetchProducts&) const = default;
};

struct DeleteProduct {
  qint64 productId = 0;
  bool operator==(const DeleteProduct&) const = default;
};

struct DeleteVariant {
  qint64 variantId = 0;
  bool operator==(const DeleteVariant&) const = default;
};

struct DeletePricing {
  qint64 pricingId = 0;
  bool operator==(const DeletePricing&) const = default;
};

using ProductEvent = std::variant<FetchProducts, DeleteProduct, DeleteVariant, DeletePricing>;

QString toString(const ProductEvent& event);

}  // namespace velto
