#pragma once

#include "models/product_model/product_model.h"

#include <QString>

#include <variant>

namespace velto {

struct ProductDetailInitial {
  bool operator==(const ProductDetailInitial&) const = default;
};
struct ProductDetailLoading {
  bool operator==(const ProductDetailLoading&) const = default;
};
struct ProductDetailLoaded {
  ProductModel product;
  bool operator==(const ProductDetailLoaded&) const = default;
};
struct ProductDetailSuccess {
  QString message;
  bool operator==(const ProductDetailSuccess&) const = default;
};
struct ProductDetailFailure {
  QString message;
  bool operator==(const ProductDetailFailure&) const = default;
};

using ProductDetailState = std::variant<ProductDetailInitial, ProductDetailLoading, ProductDetailLoaded,
                                        ProductDetailSuccess, ProductDetailFailure>;

QString toString(const ProductDetailState& state);

}  // namespace velto
