#include "blocs/product_setup_bloc/product_setup_bloc.h"

#include "core/bloc/bloc_text.h"

#include "core/utils/error_handler.h"
#include "repositories/category_repo/category_repo.h"
#include "repositories/product_repo/product_repo.h"

#include <QPointer>

namespace velto {

QString toString(const ProductSetupEvent& event) {
  const auto& e = std::get<FetchSetupData>(event);
  return textForm("ProductSetupEvent.fetchSetupData", {{"branchId", e.branchId}, {"branchTypeId", e.branchTypeId}});
}

QString toString(const ProductSetupState& state) {
  return std::visit(Overloaded{
                        [](const ProductSetupInitial&) { return textForm("ProductSetupState.initial"); },
                        [](const ProductSetupLoading&) { return textForm("ProductSetupState.loading"); },
                        [](const ProductSetupLoaded& s) {
                          return textForm("ProductSetupState.loaded", {{"departmentTypes", s.departmentTypes},
                                                                       {"productTypes", s.productTypes},
                                                                       {"orderTypes", s.orderTypes},
                                                                       {"categories", s.categories},
                                                                       {"isRefreshing", s.isRefreshing}});
                        },
                        [](const ProductSetupError& s) {
                          return textForm("ProductSetupState.error", {{"message", s.message}});
                        },
                    },
                    state);
}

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
  // An answer for a branch that is no longer the one asked for last (the user switched branches
  // meanwhile) must not replace the current branch's data.
  if (!self || m_lastBranchId != event.branchId) {
    co_return;
  }
  if (failure) {
    emit(ProductSetupError{ErrorHandler::formatError(failure, kFetchFailed)});
  } else {
    emit(std::move(loaded));
  }
}

}  // namespace velto
