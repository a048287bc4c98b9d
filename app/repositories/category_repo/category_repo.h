#pragma once

#include "models/category_model/category_model.h"
#include "repositories/catalogue_cache/catalogue_cache.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>

namespace velto {

// A branch's categories (mirrored into the local store for offline reads), the category writes,
// and the server's icon list and category picture gallery (online only).
class CategoryRepo : public CatalogueCache {
 public:
  static const QString kSearchCategoriesDocument;
  static const QString kAddCategoryDocument;
  static const QString kUpdateCategoryDocument;
  static const QString kDeleteCategoryDocument;
  static const QString kGetIconsDocument;
  static const QString kSearchCategoryImagesDocument;

  explicit CategoryRepo(CatalogueServices services) : CatalogueCache(services) {}

  virtual QCoro::Task<QList<CategoryModel>> searchCategories(qint64 branchId, bool includeAll = false);
  virtual QCoro::Task<bool> addCategory(QJsonObject input);
  virtual QCoro::Task<bool> updateCategory(qint64 id, QJsonObject input);
  virtual QCoro::Task<bool> deleteCategory(qint64 id);
  virtual QCoro::Task<QList<CategoryIconModel>> getIcons();
  virtual QCoro::Task<QList<CategoryImageModel>> searchCategoryImages();

  QCoro::Task<> syncCategories(qint64 branchId, QList<CategoryModel> categories);
  static QString categoriesKey(qint64 branchId) { return QStringLiteral("categories_%1").arg(branchId); }
};

}  // namespace velto
