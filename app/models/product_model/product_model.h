#pragma once

#include "core/json/record.h"
#include "models/category_model/indirect.h"
#include "models/department_type_model/department_type_model.h"
#include "models/variant_model/variant_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

struct CategoryModel;

// One picture of a product.
struct ProductImageModel {
  qint64 id = 0;
  std::optional<QString> imageUrl;
  std::optional<bool> isPrimary;

  VELTO_RECORD(ProductImageModel);
};

// A catalogue product of a branch, or a draft of one (`isDraft`). `id` 0: not on the server yet.
// Which fields are present depends on the query (or the cache row) it was read from.
struct ProductModel {
  qint64 id = 0;
  std::optional<qint64> baseProductId;
  std::optional<qint64> branchId;
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<qint64> productTypeId;
  std::optional<qint64> categoryId;
  std::optional<qint64> departmentTypeId;
  std::optional<Indirect<CategoryModel>> category;
  std::optional<DepartmentTypeModel> departmentType;
  std::optional<QList<VariantModel>> variants;
  std::optional<bool> isDraft;
  std::optional<QList<ProductImageModel>> images;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  // Fails as a whole (json::JsonTypeError) when any nested variant, price line, image or category fails.
  VELTO_RECORD(ProductModel);

  // The product's category id: its own `categoryId`, else the nested category's id.
  std::optional<qint64> effectiveCategoryId() const;
};

}  // namespace velto

// The category record nests products; each header completes the other.
#include "models/category_model/category_model.h"
