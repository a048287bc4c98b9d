/*
 * Loads four lists for a branch in one go and publishes them together, or a single failure if one
 * of them could not be read. A repeated fetch for the same branch keeps the loaded lists visible
 * and marked as refreshing, while any other case shows a loading state. The noted branch id serves
 * twice: it picks between those two, and after the waits it decides whether the answer still
 * applies.
 */
#include "blocs/product_setup_bloc/product_setup_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include "core/utils/error_handler.h"
#include "repositories/category_repo/category_repo.h"
#include "repositories/product_repo/product_repo.h"

#include <QPointer>

namespace velto {

QString toString(const ProductSetupEvent& event) {
  // With one event type the get cannot miss; a second alternative would compile here but throw
  // std::bad_variant_access at run time.
  const auto& e = std::get<FetchSetupData>(event);
  return textForm("ProductSetupEvent.fetchSetupData", {{"branchId", e.branchId}, {"branchTypeId", e.branchTypeId}});
}

QString toString(const ProductSetupState& state) {
  return familyText(state, [](const ProductSetupLoaded& s) {
    return textForm("ProductSetupState.loaded", {{"departmentTypes", s.departmentTypes},
                                                 {"productTypes", s.productTypes},
                                                 {"orderTypes", s.orderTypes},
                                                 {"categories", s.categories},
                                                 {"isRefreshing", s.isRefreshing}});
  });
}

ProductSetupBloc::ProductSetupBloc(CategoryRepo& categories, ProductRepo& products, QObject* parent)
    : Bloc(ProductSetupInitial{}, parent), m_categories(categories), m_products(products) {
  on<FetchSetupData>(&ProductSetupBloc::onFetch);
}

QCoro::Task<> ProductSetupBloc::onFetch(FetchSetupData event) {
  const AwaitGuard guard = m_awaits.guard();
  const auto* held = std::get_if<ProductSetupLoaded>(&state());
  if (held && m_lastBranchId == event.branchId) {
    // Copied before emitting, since held points into the state that the emit replaces.
    ProductSetupLoaded refreshing = *held;
    refreshing.isRefreshing = true;
    emit(std::move(refreshing));
  } else {
    emit(ProductSetupLoading{});
  }
  // Must come before the waits: the check at the end compares against it, and a later fetch
  // overwrites it.
  m_lastBranchId = event.branchId;
  // The four reads go out together (a task runs up to its first wait when it is made) and are
  // collected in turn; the first failure, if any, is the one reported.
  QCoro::Task<QList<DepartmentTypeModel>> departmentTypes = m_products.getDepartmentTypesByBranch(event.branchId);
  QCoro::Task<QList<ProductTypeModel>> productTypes = m_products.searchProductTypes(event.branchId);
  QCoro::Task<QList<OrderTypeModel>> orderTypes = m_products.getPublicOrderTypes(event.branchTypeId);
  QCoro::Task<QList<CategoryModel>> categories = m_categories.searchCategories(event.branchId, true);
  ProductSetupLoaded loaded;
  std::exception_ptr failure;
  try {
    loaded.departmentTypes = co_await std::move(departmentTypes);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  try {
    loaded.productTypes = co_await std::move(productTypes);
  } catch (const std::exception&) {
    // An earlier failure is kept, and the remaining tasks are still awaited: if product types and
    // categories both fail, product types are reported.
    failure = failure ? failure : std::current_exception();
  }
  try {
    loaded.orderTypes = co_await std::move(orderTypes);
  } catch (const std::exception&) {
    failure = failure ? failure : std::current_exception();
  }
  try {
    loaded.categories = co_await std::move(categories);
  } catch (const std::exception&) {
    failure = failure ? failure : std::current_exception();
  }
  // An answer for a branch that is no longer the one asked for last (the user switched branches
  // meanwhile) must not replace the current branch's data.
  if (!guard || m_lastBranchId != event.branchId) {
    // Clearing the branch id meanwhile also ends here, while a second fetch for the same branch
    // does not stop the first.
    co_return;
  }
  if (failure) {
    emit(ProductSetupError{ErrorHandler::formatError(failure, kFetchFailed)});
  } else {
    emit(std::move(loaded));
  }
}

}  // namespace velto
