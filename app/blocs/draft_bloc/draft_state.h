#pragma once

#include "blocs/marker_states.h"
#include "models/product_model/product_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

using DraftInitial = Marker<"DraftState.initial">;
using DraftLoading = Marker<"DraftState.loading">;
struct DraftLoaded {
  QList<ProductModel> drafts;
  bool isRefreshing = false;
  bool operator==(const DraftLoaded&) const = default;
};
using DraftError = MessageState<"DraftState.error">;

using DraftState = std::variant<DraftInitial, DraftLoading, DraftLoaded, DraftError>;

QString toString(const DraftState& state);

// Calls the callback that matches the state and returns its result.
template <typename R, typename Error, typename Initial, typename Loaded, typename Loading>
R when(const DraftState& state, Error error, Initial initial, Loaded loaded, Loading loading) {
  if (const auto* s = std::get_if<DraftError>(&state)) {
    return error(s->message);
  }
  if (const auto* s = std::get_if<DraftLoaded>(&state)) {
    return loaded(s->drafts, s->isRefreshing);
  }
  if (std::holds_alternative<DraftLoading>(state)) {
    return loading();
  }
  return initial();
}

}  // namespace velto
