#pragma once

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/utils/clock.h"
#include "models/order_item_model/order_item_model.h"
#include "widgets/icon_button.h"
#include "widgets/order_ui.h"

#include <QList>
#include <QSignalBlocker>
#include <QString>

namespace velto::add_item_parts {

// What the lines of the cart cost together.
inline double cartTotal(const QList<OrderItemModel>& cart) {
  double total = 0;
  for (const OrderItemModel& line : cart) {
    total += line.price * static_cast<double>(line.quantity);
  }
  return total;
}

// How many items the cart holds: every line's quantity together.
inline qint64 cartUnits(const QList<OrderItemModel>& cart) {
  qint64 units = 0;
  for (const OrderItemModel& line : cart) {
    units += line.quantity;
  }
  return units;
}

// How many of the pricing `pricingId` the cart holds.
inline qint64 cartQuantity(const QList<OrderItemModel>& cart, qint64 pricingId) {
  const QString id = QString::number(pricingId);
  for (const OrderItemModel& line : cart) {
    if (line.id == id) {
      return line.quantity;
    }
  }
  return 0;
}

// Asks for the selected branch's products matching `query`; without a branch or a product holder
// the list shows what the shared holder has.
inline void fetchProducts(BranchBloc* branches, ProductBloc* products, const QString& query) {
  const std::optional<qint64> branchId = branches ? branches->selectedBranchId() : std::nullopt;
  if (branchId && products) {
    products->add(FetchProducts{*branchId, query});
  }
}

// Asks for what a product picker needs of the selected branch besides its products: the setup data
// (order types, menus) and the categories, from the holders there are.
inline void fetchBranchData(BranchBloc* branches, ProductSetupBloc* setup, CategoryBloc* categories) {
  const std::optional<qint64> branchId = branches ? branches->selectedBranchId() : std::nullopt;
  if (!branchId) {
    return;
  }
  if (setup) {
    setup->add(FetchSetupData{*branchId, std::nullopt});
  }
  if (categories) {
    categories->add(FetchCategories{*branchId});
  }
}

// Empties a product picker's search and its query without announcing the change. A pending debounce
// would send the text typed before the clear: it goes with the text.
inline void clearSearch(ClockTimer& debounce, OrderSearchField& search, QString& query) {
  debounce.stop();
  if (!search.text().isEmpty()) {
    const QSignalBlocker quiet(&search);
    search.setText(QString());
    search.clearButton()->setVisible(false);
  }
  query.clear();
}

}  // namespace velto::add_item_parts
