#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace velto {

// Load one product (the branch lets the server look among its drafts when the product is not live).
struct FetchProductById {
  qint64 productId = 0;
  std::optional<qint64> branchId;
  bool operator==(const FetchProductById&) const = default;
};

// Save the editor's content: into the working draft, or completing it. `productId` 0: a product that
// does not exist yet; `isDraft`: `productId` already names a draft. Besides the product's fields,
// `input` may hold "branchId" and "productTypeId" (for a new draft) and "isFinalizing".
struct UpdateProduct {
  qint64 productId = 0;
  bool isDraft = false;
  std::optional<qint64> departmentTypeId;
  QJsonObject input;
  bool operator==(const UpdateProduct&) const = default;
};

namespace product_detail {
// Delete the product shown on the details screen (the list holder's DeleteProduct is another event).
struct DeleteProduct {
  qint64 productId = 0;
  bool operator==(const DeleteProduct&) const = default;
};
}  // namespace product_detail

using ProductDetailEvent = std::variant<FetchProductById, UpdateProduct, product_detail::DeleteProduct>;

QString toString(const ProductDetailEvent& event);

}  // namespace velto
