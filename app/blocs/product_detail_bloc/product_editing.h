#pragma once

#include "models/product_model/product_model.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velto {

class ProductRepo;

// What the product editor and the screens that open it ask of the catalogue while a product is
// edited: drafts made and saved, pictures added and removed, and the product read back. Failures
// reach the caller as the catalogue reports them.
class ProductEditing {
 public:
  explicit ProductEditing(ProductRepo& repo) : m_repo(repo) {}

  QCoro::Task<ProductModel> getProductById(qint64 productId, std::optional<qint64> branchId = std::nullopt);
  // A new draft of a product type in a branch, and a draft of an existing product; the draft's id.
  QCoro::Task<qint64> createProductDraft(qint64 branchId, qint64 productTypeId);
  QCoro::Task<qint64> createProductNewDraft(qint64 productId);
  QCoro::Task<qint64> updateProductDraft(qint64 draftId, QJsonObject input);
  QCoro::Task<qint64> uploadProductImage(QString filePath, bool isPrimary, qint64 productId);
  QCoro::Task<bool> deleteProductImage(qint64 imageId);

 private:
  ProductRepo& m_repo;
};

}  // namespace velto
