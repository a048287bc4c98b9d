/*
 * Reads a branch's categories through the cached read of the base class, keeps their mirror in the
 * categories table, and sends category changes, icon and picture queries straight to the server.
 * An online search returns the server's list and starts syncCategories behind it; otherwise the
 * rows which an earlier refresh wrote are returned. The add, update and delete calls do not touch
 * the mirror, which catches up at the next online search of the branch. Icons and pictures have no
 * mirror, so a failed request for them reaches the caller.
 */
#include "repositories/category_repo/category_repo.h"

#include "core/database/statement_values.h"
#include "core/database/table_spec.h"
#include "core/database/tables/catalogue.h"
#include "repositories/graphql_answer.h"

#include <QHash>
#include <QSet>

namespace velto {

// Each field that the mirror should keep needs an entry in kCategoryColumns and a value in
// syncCategories as well. The products are requested here but have no such entry, so
// syncCategories does not store them.
const QString CategoryRepo::kSearchCategoriesDocument = QStringLiteral(R"(
query SearchCategories($branchId: Int!, $input: getCategoryInput) {
  searchCategories(branchId: $branchId, input: $input) {
    name
    id
    branchId
    parentId
    level
    displayOrder
    slug
    description
    createdAt
    updatedAt
    products { id baseProductId name description productTypeId isDraft departmentTypeId images { id imageUrl isPrimary } }
    icon { id category name }
    image { imageUrl id }
  }
})");

const QString CategoryRepo::kAddCategoryDocument = QStringLiteral(R"(
mutation AddCategory($input: CategoryInput!) {
  addCategory(input: $input) { message id }
})");

const QString CategoryRepo::kUpdateCategoryDocument = QStringLiteral(R"(
mutation UpdateCategory($updateCategoryId: Int!, $updateCategoryInput: UpdateCategoryInput!) {
  updateCategory(id: $updateCategoryId, input: $updateCategoryInput) { id message }
})");

const QString CategoryRepo::kDeleteCategoryDocument = QStringLiteral(R"(
mutation DeleteCategory($deleteCategoryId: Int!) {
  deleteCategory(id: $deleteCategoryId) { message id }
})");

const QString CategoryRepo::kGetIconsDocument = QStringLiteral(R"(
query GetIcons {
  getIcons { id name category }
})");

const QString CategoryRepo::kSearchCategoryImagesDocument = QStringLiteral(R"(
query SearchCategoryImages($input: FilterInput) {
  searchCategoryImages(input: $input) {
    data { id imageUrl updatedAt }
    totalCount
    currentPage
    totalPages
    hasNextPage
    hasPreviousPage
  }
})");

namespace {

using db::nullableInt;
using db::nullableText;
using db::SqlValue;

// The order must stay the same as that of the values built in syncCategories, because values and
// columns are paired by position: 16 names here, 16 values there. The icon and the image are
// flattened into columns of the category's own row.
const QStringList kCategoryColumns{QStringLiteral("id"),
                                   QStringLiteral("name"),
                                   QStringLiteral("description"),
                                   QStringLiteral("branch_id"),
                                   QStringLiteral("parent_id"),
                                   QStringLiteral("level"),
                                   QStringLiteral("display_order"),
                                   QStringLiteral("slug"),
                                   QStringLiteral("created_at"),
                                   QStringLiteral("updated_at"),
                                   QStringLiteral("icon_id"),
                                   QStringLiteral("icon_name"),
                                   QStringLiteral("icon_category"),
                                   QStringLiteral("image_id"),
                                   QStringLiteral("image_url"),
                                   QStringLiteral("user_id")};

}  // namespace

QCoro::Task<QList<CategoryModel>> CategoryRepo::searchCategories(qint64 branchId, bool includeAll) {
  // fetchPages overwrites perPage and adds page to the input object for each request, while
  // includeAll stays as set here. With 2,300 categories it asks for pages 1 and 2 (1,000 each) and
  // stops after page 3, which brings 300.
  const QJsonObject variables{{QStringLiteral("branchId"), branchId},
                              {QStringLiteral("input"), QJsonObject{{QStringLiteral("perPage"), kPerPage},
                                                                    {QStringLiteral("includeAll"), includeAll}}}};
  // Called only when the server gave a list, so a failed fetch never reaches the deletions in
  // syncCategories. The task is detached: the caller gets its list without waiting for the mirror.
  auto refresh = [this, branchId](const QList<CategoryModel>& categories) {
    detach(syncCategories(branchId, categories), QStringLiteral("category mirror"));
  };
  // Runs on the store's thread, so it captures the branch id by value and uses nothing of the
  // repository.
  auto readRows = [branchId](SQLite::Database& db, qint64 user) {
    QList<CategoryModel> categories;
    for (const CategoryCache& row : db::selectRows<CategoryCache>(
             db,
             QStringLiteral("SELECT * FROM categories WHERE user_id = ? AND branch_id = ? ORDER BY created_at DESC"),
             {user, branchId})) {
      categories.append(row.toDomain());
    }
    return categories;
  };
  // No scope is passed because the table has its own branch_id column. The last argument names the
  // variable that holds the paging fields and so selects the read of every page.
  co_return co_await cachedRead<CategoryModel>(kSearchCategoriesDocument, variables, QStringLiteral("searchCategories"),
                                               std::move(refresh), std::move(readRows), std::nullopt,
                                               QStringLiteral("input"));
}

// Brings the branch's rows in line with the server's list. The writer runs in one transaction, so
// the deletions and the upserts take effect together or not at all. With rows 1, 2, 3 stored and
// 2, 3, 4 listed, row 1 is deleted, 4 is inserted, and 2 and 3 are written again only if their
// update time differs.
QCoro::Task<> CategoryRepo::syncCategories(qint64 branchId, QList<CategoryModel> categories) {
  auto writeRows = [branchId, categories = std::move(categories)](SQLite::Database& db, qint64 user) {
    struct Cached {
      std::optional<QString> updatedAt;
      std::optional<QString> imageUrl;
    };
    // Taken before anything is written: the old update times decide which records are stale, and
    // the old image addresses go along with the new ones to the picture pre-caching.
    QHash<qint64, Cached> cached;
    for (const CategoryCache& row : db::selectRows<CategoryCache>(
             db, QStringLiteral("SELECT * FROM categories WHERE user_id = ? AND branch_id = ?"), {user, branchId})) {
      if (!cached.contains(row.id)) {
        cached.insert(row.id, Cached{row.updatedAt, row.imageUrl});
      }
    }
    // An empty list from the server deletes each row read above, since none of their ids is
    // listed.
    dropUnlisted(db, QStringLiteral("categories"), user, cached, categories);
    auto valuesOf = [branchId, user](const CategoryModel& category) {
      const std::optional<CategoryIconModel>& icon = category.icon;
      const std::optional<CategoryImageModel>& image = category.image;
      // A category that comes without a branch id is stored under the requested branch; otherwise
      // the reads, which filter by branch_id, would not find it. Without an icon or an image, its
      // columns become NULL, which also clears what an earlier version of the row held.
      return std::vector<SqlValue>{category.id,
                                   nullableText(category.name),
                                   nullableText(category.description),
                                   category.branchId.value_or(branchId),
                                   nullableInt(category.parentId),
                                   nullableInt(category.level),
                                   nullableInt(category.displayOrder),
                                   nullableText(category.slug),
                                   nullableText(category.createdAt),
                                   nullableText(category.updatedAt),
                                   icon ? SqlValue(icon->id) : SqlValue(),
                                   icon ? nullableText(icon->name) : SqlValue(),
                                   icon ? nullableText(icon->category) : SqlValue(),
                                   image ? SqlValue(image->id) : SqlValue(),
                                   image ? nullableText(image->imageUrl) : SqlValue(),
                                   user};
    };
    return upsertChanged(db, QStringLiteral("categories"), kCategoryColumns, categories, cached, valuesOf);
  };
  // The key is made from the branch id, so a refresh that is still running makes a second one for
  // the same branch return at once.
  co_await refreshMirror(categoriesKey(branchId), std::move(writeRows));
}

// The result is true whenever the request completes; the reply's message and id are not read. A
// failure thrown by the request reaches the caller instead of becoming false. The update and the
// deletion below work the same way.
QCoro::Task<bool> CategoryRepo::addCategory(QJsonObject input) {
  const QJsonObject variables{{QStringLiteral("input"), input}};
  co_await graphql().mutate(kAddCategoryDocument, variables);
  co_return true;
}

QCoro::Task<bool> CategoryRepo::updateCategory(qint64 id, QJsonObject input) {
  const QJsonObject variables{{QStringLiteral("updateCategoryId"), id}, {QStringLiteral("updateCategoryInput"), input}};
  co_await graphql().mutate(kUpdateCategoryDocument, variables);
  co_return true;
}

// The mirrored row stays until a later refresh finds the id missing from the server's list.
QCoro::Task<bool> CategoryRepo::deleteCategory(qint64 id) {
  const QJsonObject variables{{QStringLiteral("deleteCategoryId"), id}};
  co_await graphql().mutate(kDeleteCategoryDocument, variables);
  co_return true;
}

QCoro::Task<QList<CategoryIconModel>> CategoryRepo::getIcons() {
  const std::optional<QJsonObject> data = co_await graphql().query(kGetIconsDocument, QJsonObject());
  co_return answerList<CategoryIconModel>(data, QStringLiteral("getIcons"));
}

QCoro::Task<QList<CategoryImageModel>> CategoryRepo::searchCategoryImages() {
  const QJsonObject variables{{QStringLiteral("input"), QJsonObject{{QStringLiteral("perPage"), kPerPage}}}};
  const std::optional<QJsonObject> data = co_await graphql().query(kSearchCategoryImagesDocument, variables);
  const QJsonValue page = answerField(data, QStringLiteral("searchCategoryImages"));
  // A missing or null field counts as no pictures, while another kind of value, such as a string
  // or an array, is reported through json::wrongKind rather than passed off as an empty list.
  if (!page.isObject()) {
    if (page.isUndefined() || page.isNull()) {
      co_return QList<CategoryImageModel>();
    }
    json::wrongKind(QStringLiteral("searchCategoryImages"), "an object", page);
  }
  co_return json::readList<CategoryImageModel>(page.toObject().value(QStringLiteral("data")),
                                               QStringLiteral("searchCategoryImages.data"));
}

}  // namespace velto
