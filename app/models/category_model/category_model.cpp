#include "models/category_model/category_model.h"

#include "core/json/json_fields.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace velto {

namespace {
using json::optional;
using json::required;

const auto kIconFields =
    std::make_tuple(required("id", &CategoryIconModel::id), optional("name", &CategoryIconModel::name),
                    optional("category", &CategoryIconModel::category));
const auto kCategoryImageFields =
    std::make_tuple(required("id", &CategoryImageModel::id), optional("imageUrl", &CategoryImageModel::imageUrl));

const auto kCategoryFields = std::make_tuple(
    required("id", &CategoryModel::id), optional("name", &CategoryModel::name),
    optional("description", &CategoryModel::description), optional("branchId", &CategoryModel::branchId),
    optional("parentId", &CategoryModel::parentId), optional("level", &CategoryModel::level),
    optional("displayOrder", &CategoryModel::displayOrder), optional("slug", &CategoryModel::slug),
    optional("createdAt", &CategoryModel::createdAt), optional("updatedAt", &CategoryModel::updatedAt),
    optional("icon", &CategoryModel::icon), optional("products", &CategoryModel::products),
    optional("image", &CategoryModel::image), optional("parent", &CategoryModel::parent),
    optional("children", &CategoryModel::children), optional("breadcrumb", &CategoryModel::breadcrumb));
}  // namespace

CategoryIconModel CategoryIconModel::fromJson(const QJsonObject& json) {
  return json::readRecord<CategoryIconModel>("CategoryIconModel", json, kIconFields);
}
QJsonObject CategoryIconModel::toJson() const { return json::writeRecord(*this, kIconFields); }
QString CategoryIconModel::toString() const { return json::recordText("CategoryIconModel", *this, kIconFields); }

CategoryImageModel CategoryImageModel::fromJson(const QJsonObject& json) {
  return json::readRecord<CategoryImageModel>("CategoryImageModel", json, kCategoryImageFields);
}
QJsonObject CategoryImageModel::toJson() const { return json::writeRecord(*this, kCategoryImageFields); }
QString CategoryImageModel::toString() const {
  return json::recordText("CategoryImageModel", *this, kCategoryImageFields);
}

CategoryModel CategoryModel::fromJson(const QJsonObject& json) {
  return json::readRecord<CategoryModel>("CategoryModel", json, kCategoryFields);
}
QJsonObject CategoryModel::toJson() const { return json::writeRecord(*this, kCategoryFields); }
QString CategoryModel::toString() const { return json::recordText("CategoryModel", *this, kCategoryFields); }

size_t qHash(const CategoryIconModel& value, size_t seed) {
  return json::hashOf("CategoryIconModel", value.toJson(), seed);
}
size_t qHash(const CategoryImageModel& value, size_t seed) {
  return json::hashOf("CategoryImageModel", value.toJson(), seed);
}
size_t qHash(const CategoryModel& value, size_t seed) { return json::hashOf("CategoryModel", value.toJson(), seed); }

QList<CategoryModel> categoryTrail(const QList<CategoryModel>& all, qint64 categoryId) {
  QHash<qint64, const CategoryModel*> byId;
  for (const CategoryModel& category : all) {
    byId.insert(category.id, &category);
  }
  QList<CategoryModel> trail;
  QSet<qint64> seen;
  std::optional<qint64> at = categoryId;
  while (at && !seen.contains(*at)) {
    const CategoryModel* category = byId.value(*at, nullptr);
    if (!category) {
      break;
    }
    seen.insert(*at);
    trail.append(*category);
    at = category->parentId;
  }
  std::reverse(trail.begin(), trail.end());
  return trail;
}

}  // namespace velto
