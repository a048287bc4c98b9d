/*
 * Maps categories, their icons and pictures to and from JSON, and answers two questions about the
 * category tree. Both tree functions work on a flat list and follow `parentId` alone; the nested
 * `parent`, `children` and `breadcrumb` members play no part.
 */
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

// Only the id is required. The nested members refer back to CategoryModel, so this one table
// serves each level of nesting.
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

VELTO_RECORD_FIELDS(CategoryIconModel, kIconFields)

VELTO_RECORD_FIELDS(CategoryImageModel, kCategoryImageFields)

VELTO_RECORD_FIELDS(CategoryModel, kCategoryFields)

QList<CategoryModel> categoryTrail(const QList<CategoryModel>& all, qint64 categoryId) {
  // Holds pointers into `all`, which must not change during the walk. If an id occurs twice, the
  // later entry wins.
  QHash<qint64, const CategoryModel*> byId;
  for (const CategoryModel& category : all) {
    byId.insert(category.id, &category);
  }
  QList<CategoryModel> trail;
  QSet<qint64> seen;
  std::optional<qint64> at = categoryId;
  // Ends after a root, which has no parent, or at an id already seen: with 5 under 6 and 6 under
  // 5, a walk from 5 collects 5 and 6, then stops.
  while (at && !seen.contains(*at)) {
    const CategoryModel* category = byId.value(*at, nullptr);
    // An unknown `categoryId` ends here at once and gives an empty trail.
    if (!category) {
      break;
    }
    seen.insert(*at);
    trail.append(*category);
    at = category->parentId;
  }
  // Collected from the bottom up: 7 under 3 under 1 gives 7, 3, 1, turned here into 1, 3, 7.
  std::reverse(trail.begin(), trail.end());
  return trail;
}

QList<CategoryModel> leafCategories(const QList<CategoryModel>& all) {
  // The parents are gathered in a full pass first, because a child may stand before or after its
  // parent in the list.
  QSet<qint64> parents;
  for (const CategoryModel& category : all) {
    if (category.parentId) {
      parents.insert(*category.parentId);
    }
  }
  QList<CategoryModel> leaves;
  for (const CategoryModel& category : all) {
    if (!parents.contains(category.id)) {
      leaves.append(category);
    }
  }
  return leaves;
}

}  // namespace velto
