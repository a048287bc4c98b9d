/*
 * Defines the states of a branch's setup data as one variant, of which only the loaded one carries
 * lists. A small helper lets a caller handle that state and treat all the others alike.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/category_model/category_model.h"
#include "models/department_type_model/department_type_model.h"
#include "models/order_type_model/order_type_model.h"
#include "models/product_type_model/product_type_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using ProductSetupInitial = Marker<"ProductSetupState.initial">;
using ProductSetupLoading = Marker<"ProductSetupState.loading">;
struct ProductSetupLoaded {
  QList<DepartmentTypeModel> departmentTypes;
  QList<ProductTypeModel> productTypes;
  QList<OrderTypeModel> orderTypes;
  QList<CategoryModel> categories;
  bool isRefreshing = false;
  bool operator==(const ProductSetupLoaded&) const = default;
};
using ProductSetupError = MessageState<"ProductSetupState.error">;

using ProductSetupState = std::variant<ProductSetupInitial, ProductSetupLoading, ProductSetupLoaded, ProductSetupError>;
QString toString(const ProductSetupState& state);

// `loaded` for ProductSetupLoaded (its five fields in order), `orElse` for every other state.
template <typename R, typename Loaded, typename OrElse>
R maybeWhen(const ProductSetupState& state, Loaded loaded, OrElse orElse) {
  // R appears in no parameter, so the caller has to name it. The callback takes the fields by
  // position, so the order here must match its parameters.
  if (const auto* s = std::get_if<ProductSetupLoaded>(&state)) {
    return loaded(s->departmentTypes, s->productTypes, s->orderTypes, s->categories, s->isRefreshing);
  }
  return orElse();
}

}  // namespace velto
