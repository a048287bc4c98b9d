#pragma once

#include "blocs/product_setup_bloc/product_setup_event.h"
#include "blocs/product_setup_bloc/product_setup_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class CategoryRepo;
class ProductRepo;

// A branch's setup data: department types, menus, order types and categories.
class ProductSetupBloc : public Bloc<ProductSetupEvent, ProductSetupState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch setup data");

  ProductSetupBloc(CategoryRepo& categories, ProductRepo& products, QObject* parent = nullptr);

  void clearLastBranchId() { m_lastBranchId.reset(); }

 private:
  QCoro::Task<> onFetch(FetchSetupData event);

  CategoryRepo& m_categories;
  ProductRepo& m_products;
  std::optional<qint64> m_lastBranchId;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
