/*
 * Defines the states around one viewed product as a single variant; success and failure carry only
 * a message, so after a save or delete the state no longer holds the product.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/product_model/product_model.h"

#include <QString>

#include <variant>

namespace velto {

using ProductDetailInitial = Marker<"ProductDetailState.initial">;
using ProductDetailLoading = Marker<"ProductDetailState.loading">;
struct ProductDetailLoaded {
  ProductModel product;
  bool operator==(const ProductDetailLoaded&) const = default;
};
using ProductDetailSuccess = MessageState<"ProductDetailState.success">;
using ProductDetailFailure = MessageState<"ProductDetailState.failure">;

using ProductDetailState = std::variant<ProductDetailInitial, ProductDetailLoading, ProductDetailLoaded,
                                        ProductDetailSuccess, ProductDetailFailure>;

QString toString(const ProductDetailState& state);

}  // namespace velto
