/*
 * Passes each editing call straight to the product repository and returns the repository's own
 * task, adding no step, check or state. None of the methods is a coroutine, so the caller awaits
 * the repository's work directly, and the repository must outlive this object because only a
 * reference is held.
 */
#include "blocs/product_detail_bloc/product_editing.h"

#include "repositories/product_repo/product_repo.h"

namespace velto {

QCoro::Task<ProductModel> ProductEditing::getProductById(qint64 productId, std::optional<qint64> branchId) {
  return m_repo.getProductById(productId, branchId);
}

QCoro::Task<qint64> ProductEditing::createProductDraft(qint64 branchId, qint64 productTypeId) {
  return m_repo.createProductDraft(branchId, productTypeId);
}

QCoro::Task<qint64> ProductEditing::createProductNewDraft(qint64 productId) {
  return m_repo.createProductNewDraft(productId);
}

QCoro::Task<qint64> ProductEditing::updateProductDraft(qint64 draftId, QJsonObject input) {
  return m_repo.updateProductDraft(draftId, std::move(input));
}

QCoro::Task<qint64> ProductEditing::uploadProductImage(QString filePath, bool isPrimary, qint64 productId) {
  return m_repo.uploadProductImage(std::move(filePath), isPrimary, productId);
}

QCoro::Task<bool> ProductEditing::deleteProductImage(qint64 imageId) { return m_repo.deleteProductImage(imageId); }

}  // namespace velto
