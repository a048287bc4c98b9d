#include "blocs/product_setup_bloc/product_setup_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/category_repo/category_repo.h"
#include "repositories/product_repo/product_repo.h"

#include <QPointer>

namespace velto {

ProductSetupBloc::ProductSetupBloc(CategoryRepo& categories, ProductRepo& products, QObject* parent)
    : Bloc(ProductSetupInitial{}, parent), m_categories(categories), m_products(products) {
  on<FetchSetupData>(&ProductSetupBloc::onFetch);
}

QCoro::Task<> ProductSetupBloc::onFetch(FetchSetupData event) {
  QPointer self(this);
  const auto* held = std::get_if<ProductSetupLoaded>(&state());
  if (held && m_lastBranchId == event.branchId) {
    ProductSetupLoaded refreshing = *held;
    refreshing.isRefreshing = true;
    emit(std::move(refreshing));
  } else {
    emit(ProductSetupLoading{});
  }
  m_lastBranchId = event.branchId;
  ProductSetupLoaded loaded;
  std::exception_ptr failure;
  try {
    loaded.departmentTypes = co_await m_products.getDepartmentTypesByBranch(event.branchId);
    if (!self) {
      co_return;
    }
    loaded.productTypes = co_await m_products.searchProductTypes(event.branchId);
    if (!self) {
      co_return;
    }
    loaded.orderTypes = co_await m_products.getPublicOrderTypes(event.branchTypeId);
    if (!self) {
      co_return;
    }
    loaded.categories = co_await m_categories.searchCategories(event.branchId, true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    co_return;
  }
  if (failure) {
    emit(ProductSetupError{ErrorHandler::formatError(failure, kFetchFailed)});
  } else {
    emit(std::move(loaded));
  }
}

}  // namespace velto
