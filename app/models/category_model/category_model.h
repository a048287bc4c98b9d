#pragma once

#include "core/json/record.h"
#include "models/category_model/indirect.h"
#include "models/product_model/product_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velto {

// An icon the server offers for categories; `name` is looked up by IconHelper.
struct CategoryIconModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> category;

  VELTO_RECORD(CategoryIconModel);
};

// A picture of the server's category gallery.
struct CategoryImageModel {
  qint64 id = 0;
  std::optional<QString> imageUrl;

  VELTO_RECORD(CategoryImageModel);
};

// One node of a branch's category tree. `branchId` absent: a category of no single branch.
struct CategoryModel {
  qint64 id = 0;
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<qint64> branchId;
  std::optional<qint64> parentId;
  std::optional<qint64> level;
  std::optional<qint64> displayOrder;
  std::optional<QString> slug;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;
  std::optional<CategoryIconModel> icon;
  std::optional<QList<ProductModel>> products;
  std::optional<CategoryImageModel> image;
  std::optional<Indirect<CategoryModel>> parent;
  // Held behind Indirect: a list of the record itself inside the record.
  std::optional<Indirect<QList<CategoryModel>>> children;
  std::optional<Indirect<QList<CategoryModel>>> breadcrumb;

  VELTO_RECORD(CategoryModel);
};

// The trail from the root down to `categoryId` through `parentId` links among `all` (root first).
// Stops at a missing parent, and at an id met before, so a cycle in the server's data ends the walk.
QList<CategoryModel> categoryTrail(const QList<CategoryModel>& all, qint64 categoryId);

// The categories of `all` that are no category's parent (the ones a mart files products under), in
// their order.
QList<CategoryModel> leafCategories(const QList<CategoryModel>& all);

}  // namespace velto
