#pragma once

#include "models/product_model/product_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

struct ProductInitial {
  bool operator==(const ProductInitial&) const = default;
};
struct ProductLoading {
  bool operator==(const ProductLoading&) const = default;
};
struct ProductLoaded {
  QList<ProductModel> products;
  bool isRefreshing = false;
  std::optional<QString> query;  // the query of the fetch that produced the list
  bool operator==(const ProductLoaded&) const = default;
};
struct ProductSuccess {
  QString message;
  bool operator==(const ProductSuccess&) const = default;
};
struct ProductFailure {
  QString message;
  bool operator==(const ProductFailure&) const = default;
};

using ProductState = std::variant<ProductInitial, ProductLoading, ProductLoaded, ProductSuccess, ProductFailure>;

QString toString(const ProductState& state);

}  // namespace velto
