/*
 * Defines the states of a product list as one variant; only the loaded one carries products, while
 * success and failure carry a message.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/product_model/product_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

using ProductInitial = Marker<"ProductState.initial">;
using ProductLoading = Marker<"ProductState.loading">;
struct ProductLoaded {
  QList<ProductModel> products;
  // True while a fetch or a product deletion runs over an already loaded list, whose old products
  // stay in place meanwhile.
  bool isRefreshing = false;
  std::optional<QString> query;  // the query of the fetch that produced the list
  bool operator==(const ProductLoaded&) const = default;
};
using ProductSuccess = MessageState<"ProductState.success">;
using ProductFailure = MessageState<"ProductState.failure">;

using ProductState = std::variant<ProductInitial, ProductLoading, ProductLoaded, ProductSuccess, ProductFailure>;

QString toString(const ProductState& state);

}  // namespace velto
