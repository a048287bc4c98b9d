#pragma once

#include "models/department_type_model/department_type_model.h"
#include "models/order_type_model/order_type_model.h"
#include "models/product_model/product_model.h"
#include "models/product_type_model/product_type_model.h"
#include "repositories/catalogue_cache/catalogue_cache.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// The products, drafts, menus (product types), department types and order types of a branch, read
// from the main endpoint and mirrored into the local store so that the same reads answer offline;
// and the draft, deletion and picture writes, which go to the server only.
class ProductRepo : public CatalogueCache {
 public:
  static inline const QString kProductNotFound = QStringLiteral("Product not found");
  static const QString kSearchProductsDocument;
  static const QString kSearchProductDraftsDocument;
  static const QString kProductDocument;
  static const QString kSearchProductTypesDocument;
  static const QString kDepartmentTypesDocument;
  static const QString kPublicOrderTypesDocument;
  static const QString kOrderTypeByIdDocument;
  static const QString kCreateProductDraftDocument;
  static const QString kCreateProductNewDraftDocument;
  static const QString kUpdateProductDraftDocument;
  static const QString kCompleteProductDraftDocument;
  static const QString kDeleteProductDocument;
  static const QString kDeleteProductDraftDocument;
  static const QString kDeleteVariantDocument;
  static const QString kDeletePricingDocument;
  static const QString kCreateImageDocument;
  static const QString kDeleteImageDocument;

  explicit ProductRepo(CatalogueServices services) : CatalogueCache(services) {}

  // Reads (answer from the mirror offline or on any failure of the server path).
  virtual QCoro::Task<QList<ProductModel>> searchProducts(qint64 branchId, std::optional<QString> query = std::nullopt);
  virtual QCoro::Task<QList<ProductModel>> searchProductDrafts(qint64 branchId,
                                                               std::optional<qint64> productId = std::nullopt);
  virtual QCoro::Task<ProductModel> getProductById(qint64 productId, std::optional<qint64> branchId = std::nullopt);
  virtual QCoro::Task<QList<ProductTypeModel>> searchProductTypes(qint64 branchId);
  virtual QCoro::Task<QList<DepartmentTypeModel>> getDepartmentTypesByBranch(qint64 branchId);
  virtual QCoro::Task<QList<OrderTypeModel>> getPublicOrderTypes(std::optional<qint64> branchTypeId = std::nullopt);

  // Writes (server only; the mirror catches up with the next unfiltered read).
  virtual QCoro::Task<qint64> createProductDraft(qint64 branchId, qint64 productTypeId);
  virtual QCoro::Task<qint64> createProductNewDraft(qint64 productId);
  virtual QCoro::Task<qint64> updateProductDraft(qint64 draftId, QJsonObject input);
  virtual QCoro::Task<qint64> completeProductDraft(qint64 draftId, std::optional<qint64> departmentTypeId,
                                                   QJsonObject input);
  virtual QCoro::Task<bool> deleteProduct(qint64 productId);
  virtual QCoro::Task<bool> deleteProductDraft(qint64 draftId);
  virtual QCoro::Task<bool> deleteVariant(qint64 variantId);
  virtual QCoro::Task<bool> deletePricing(qint64 pricingId);
  virtual QCoro::Task<qint64> uploadProductImage(QString filePath, bool isPrimary, qint64 productId);
  virtual QCoro::Task<bool> deleteProductImage(qint64 imageId);

  // The mirror refreshes, started by the reads and not awaited by them; public for the benchmark
  // and the tests that wait for them.
  QCoro::Task<> syncProducts(qint64 branchId, QList<ProductModel> products);
  QCoro::Task<> syncProductTypes(qint64 branchId, QList<ProductTypeModel> types);
  QCoro::Task<> syncDepartmentTypes(qint64 branchId, QList<DepartmentTypeModel> types);
  QCoro::Task<> syncOrderTypes(std::optional<qint64> branchTypeId, QList<OrderTypeModel> types);

  static QString productsKey(qint64 branchId) { return QStringLiteral("products_%1").arg(branchId); }
  // The draft id a failed draft copy names ("… exists … id 57"), if any.
  static std::optional<qint64> existingDraftId(const QString& message);

 private:
  QCoro::Task<std::optional<QList<OrderTypeModel>>> fetchOrderTypes(std::optional<qint64> branchTypeId);
  QCoro::Task<qint64> mutateForId(QString document, QJsonObject variables, QString root, qint64 fallback);
};

}  // namespace velto
