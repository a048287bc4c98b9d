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

ProductImageModel ProductImageModel::fromJson(const QJsonObject& json) {
  return json::readRecord<ProductImageModel>("ProductImageModel", json, kProductImageFields);
}
QJsonObject ProductImageModel::toJson() const { return json::writeRecord(*this, kProductImageFields); }
QString ProductImageModel::toString() const {
  return json::recordText("ProductImageModel", *this, kProductImageFields);
}

ProductModel ProductModel::fromJson(const QJsonObject& json) {
  return json::readRecord<ProductModel>("ProductModel", json, kProductFields);
}
QJsonObject ProductModel::toJson() const { return json::writeRecord(*this, kProductFields); }
QString ProductModel::toString() const { return json::recordText("ProductModel", *this, kProductFields); }

std::optional<qint64> ProductModel::effectiveCategoryId() const {
  if (categoryId) {
    return categoryId;
  }
  if (category) {
    return (*category)->id;
  }
  return std::nullopt;
}

size_t qHash(const ProductImageModel& value, size_t seed) {
  return json::hashOf("ProductImageModel", value.toJson(), seed);
}
size_t qHash(const ProductModel& value, size_t seed) { return json::hashOf("ProductModel", value.toJson(), seed); }

}  // namespace velto
