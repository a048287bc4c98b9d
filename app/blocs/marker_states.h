#pragma once

#include "core/bloc/bloc_text.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <variant>

namespace velto {

// The name of an event or state in its text form ("CollectionState.initial"), given as the template
// argument of the types below: `Marker<"CollectionState.initial">`.
template <std::size_t N>
struct MarkerName {
  constexpr MarkerName(const char (&name)[N]) { std::copy_n(name, N, text); }  // NOLINT: implicit on purpose

  char text[N];
};

// An event or state that carries nothing but what it is: equal to every other of its kind; its
// text form is its name ("CollectionState.initial()"). A family names it with an alias:
//
//   using CollectionInitial = Marker<"CollectionState.initial">;
template <MarkerName Name>
struct Marker {
  bool operator==(const Marker&) const = default;
  QString toString() const { return textForm(Name.text); }
};

// A state that carries one sentence for the user (a confirmation, a failure):
// "CollectionState.error(message: Failed to fetch collections)".
template <MarkerName Name>
struct MessageState {
  QString message;

  bool operator==(const MessageState&) const = default;
  QString toString() const { return textForm(Name.text, {{"message", message}}); }
};

// A state that confirms a command about one record: the sentence for the user and the record's id
// ("StockInState.success(message: Purchase batch created successfully, id: 12)").
template <MarkerName Name>
struct ConfirmationState {
  QString message;
  qint64 id = 0;

  bool operator==(const ConfirmationState&) const = default;
  QString toString() const { return textForm(Name.text, {{"message", message}, {"id", id}}); }
};

// `success(message)` when `state` holds the family's Success, `error(message)` when it holds its
// Error, `orElse()` otherwise.
template <typename Success, typename Error, typename R, typename State, typename OnSuccess, typename OnError,
          typename OrElse>
R messageWhen(const State& state, OnSuccess success, OnError error, OrElse orElse) {
  if (const auto* s = std::get_if<Success>(&state)) {
    return success(s->message);
  }
  if (const auto* e = std::get_if<Error>(&state)) {
    return error(e->message);
  }
  return orElse();
}

// The text form of the alternative a family's variant holds, for a family where only some
// alternatives give their own (those above): they give it, every other one goes to `others`, a
// callable that takes each of them (one lambda, or an Overloaded of several).
template <typename Others, typename... Alternatives>
QString familyText(const std::variant<Alternatives...>& value, Others others) {
  return std::visit(
      [&others](const auto& alternative) -> QString {
        if constexpr (HasTextForm<std::decay_t<decltype(alternative)>>) {
          return alternative.toString();
        } else {
          return others(alternative);
        }
      },
      value);
}

}  // namespace velto
