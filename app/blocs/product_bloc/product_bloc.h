#pragma once

#include "blocs/product_bloc/product_event.h"
#include "blocs/product_bloc/product_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class ProductRepo;

// The product list of one branch (the branch of the last fetch), and the deletion of products,
// variants and price lines with the loaded list kept on screen. Fetches may overlap (a search, then
// the list again when the search is cleared); only the newest one publishes its answer or failure.
class ProductBloc : public Bloc<ProductEvent, ProductState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch products");
  static inline const QString kDeleteProductFailed = QStringLiteral("Failed to delete product");
  static inline const QString kDeleteVariantFailed = QStringLiteral("Failed to delete variant");
  static inline const QString kDeletePricingFailed = QStringLiteral("Failed to delete pricing");
  static inline const QString kProductDeleted = QStringLiteral("Product deleted successfully");
  static inline const QString kVariantDeleted = QStringLiteral("Variant deleted successfully");
  static inline const QString kPricingDeleted = QStringLiteral("Pricing deleted successfully");

  explicit ProductBloc(ProductRepo& repo, QObject* parent = nullptr);

  // Sign-out: the next fetch shows a loading state even for the same branch.
  void clearLastBranchId() { m_lastBranchId.reset(); }
  std::optional<qint64> lastBranchId() const { return m_lastBranchId; }

 private:
  QCoro::Task<> onFetch(FetchProducts event);
  QCoro::Task<> onDeleteProduct(DeleteProduct event);
  QCoro::Task<> onDeleteVariant(DeleteVariant event);
  QCoro::Task<> onDeletePricing(DeletePricing event);
  // Deletes a variant or price line: success or failure, then the noted list again.
  QCoro::Task<> deletePart(bool variant, qint64 id);
  // Shows the list held before a request again, no longer refreshing (when there was one).
  void restore(const ProductState& before);

  ProductRepo& m_repo;
  std::optional<qint64> m_lastBranchId;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
