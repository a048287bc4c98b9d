/*
 * Describes how products and their images map to JSON and settles which category id a product has.
 * Both tables require nothing but `id`, so a product read from a query that selects few fields is
 * still a valid record.
 */
#include "models/product_model/product_model.h"

#include "core/json/json_fields.h"
#include "models/category_model/category_model.h"

namespace velto {

namespace {
using json::optional;
using json::required;

const auto kProductImageFields =
    std::make_tuple(required("id", &ProductImageModel::id), optional("imageUrl", &ProductImageModel::imageUrl),
                    optional("isPrimary", &ProductImageModel::isPrimary));

const auto kProductFields = std::make_tuple(
    required("id", &ProductModel::id), optional("baseProductId", &ProductModel::baseProductId),
    optional("branchId", &ProductModel::branchId), optional("name", &ProductModel::name),
    optional("description", &ProductModel::description), optional("productTypeId", &ProductModel::productTypeId),
    optional("categoryId", &ProductModel::categoryId), optional("departmentTypeId", &ProductModel::departmentTypeId),
    optional("category", &ProductModel::category), optional("departmentType", &ProductModel::departmentType),
    optional("variants", &ProductModel::variants), optional("isDraft", &ProductModel::isDraft),
    optional("images", &ProductModel::images), optional("createdAt", &ProductModel::createdAt),
    optional("updatedAt", &ProductModel::updatedAt));
}  // namespace

VELTO_RECORD_FIELDS(ProductImageModel, kProductImageFields)

VELTO_RECORD_FIELDS(ProductModel, kProductFields)

std::optional<qint64> ProductModel::effectiveCategoryId() const {
  // Tests presence, not value: a categoryId of 0 is returned too. The own id also wins over a
  // differing nested one, so categoryId 5 with a category whose id is 9 gives 5.
  if (categoryId) {
    return categoryId;
  }
  if (category) {
    // The star opens the optional; the arrow then goes through Indirect to the category.
    return (*category)->id;
  }
  return std::nullopt;
}

}  // namespace velto
