#pragma once

#include "blocs/product_detail_bloc/product_detail_event.h"
#include "blocs/product_detail_bloc/product_detail_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class ProductRepo;

// The one product being viewed or edited, application-wide: loads it, deletes it, and carries out
// the editor's save through a draft (the given one, a copy of the live product, or a new one).
class ProductDetailBloc : public Bloc<ProductDetailEvent, ProductDetailState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch product details");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update product");
  static inline const QString kCreateFailed = QStringLiteral("Failed to create product");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete product");
  static inline const QString kUpdated = QStringLiteral("Product updated successfully");
  static inline const QString kDeleted = QStringLiteral("Product deleted successfully");

  explicit ProductDetailBloc(ProductRepo& repo, QObject* parent = nullptr);

  // The id the server returned for the last save that succeeded; none from the start of every save.
  std::optional<qint64> lastSavedId() const { return m_lastSavedId; }

 private:
  QCoro::Task<> onFetch(FetchProductById event);
  QCoro::Task<> onUpdate(UpdateProduct event);
  QCoro::Task<> onDelete(product_detail::DeleteProduct event);

  ProductRepo& m_repo;
  std::optional<qint64> m_lastSavedId;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
