/*
 * Describes what the category holder publishes: one variant whose alternative tells the phase,
 * with the lists present only while loaded. A move to loading, success or error therefore takes
 * the lists out of the state until the next load succeeds.
 */
#pragma once

#include "blocs/marker_states.h"
#include "models/category_model/category_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using CategoryInitial = Marker<"CategoryState.initial">;
using CategoryLoading = Marker<"CategoryState.loading">;
// Without a search both lists are equal; a search narrows categories alone.
struct CategoryLoaded {
  QList<CategoryModel> categories;     // the list to show
  QList<CategoryModel> allCategories;  // the whole list of the branch
  bool isRefreshing = false;
  bool operator==(const CategoryLoaded&) const = default;
};
using CategorySuccess = MessageState<"CategoryState.success">;
using CategoryError = MessageState<"CategoryState.error">;

using CategoryState = std::variant<CategoryInitial, CategoryLoading, CategoryLoaded, CategorySuccess, CategoryError>;
QString toString(const CategoryState& state);

// `success(message)` for CategorySuccess, `error(message)` for CategoryError, `orElse()` otherwise.
template <typename R, typename OnSuccess, typename OnError, typename OrElse>
R maybeWhen(const CategoryState& state, OnSuccess success, OnError error, OrElse orElse) {
  return messageWhen<CategorySuccess, CategoryError, R>(state, success, error, orElse);
}

}  // namespace velto
