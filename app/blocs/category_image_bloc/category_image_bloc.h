/*
 * Defines the events, states and holders of two loads that share one repository type: the picture
 * gallery and the icon list. A fetch event leads from the initial state or a former result through
 * loading to a result or an error, and the result lists live in the state alone.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "models/category_model/category_model.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto {

// A declaration is enough here, as the holders keep only a reference.
class CategoryRepo;

using FetchImages = Marker<"CategoryImageEvent.fetchImages">;
using CategoryImageEvent = std::variant<FetchImages>;

using CategoryImageInitial = Marker<"CategoryImageState.initial">;
using CategoryImageLoading = Marker<"CategoryImageState.loading">;
struct CategoryImageSuccess {
  QList<CategoryImageModel> images;
  bool operator==(const CategoryImageSuccess&) const = default;
};
// A struct of its own with the field error, where the icon side uses the shared message state.
struct CategoryImageError {
  QString error;
  bool operator==(const CategoryImageError&) const = default;
};
using CategoryImageState =
    std::variant<CategoryImageInitial, CategoryImageLoading, CategoryImageSuccess, CategoryImageError>;
QString toString(const CategoryImageEvent& event);
QString toString(const CategoryImageState& state);

// `loading()`, `success(images)`, `error(text)` for their states, `orElse()` otherwise.
template <typename R, typename OnLoading, typename OnSuccess, typename OnError, typename OrElse>
R maybeWhen(const CategoryImageState& state, OnLoading loading, OnSuccess success, OnError error, OrElse orElse) {
  // R appears in no argument, so a call has to name the result type itself, and what each callback
  // returns must convert to it.
  if (std::holds_alternative<CategoryImageLoading>(state)) {
    return loading();
  }
  if (const auto* s = std::get_if<CategoryImageSuccess>(&state)) {
    return success(s->images);
  }
  if (const auto* e = std::get_if<CategoryImageError>(&state)) {
    return error(e->error);
  }
  // Only the initial state gets here.
  return orElse();
}

// The server's category picture gallery.
class CategoryImageBloc : public Bloc<CategoryImageEvent, CategoryImageState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed =
      QStringLiteral("We had trouble processing the category image. Please try again.");
  explicit CategoryImageBloc(CategoryRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetch(FetchImages event);
  // Not owned; it has to outlive this holder, since each fetch reads through it.
  CategoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

using FetchIcons = Marker<"IconEvent.fetchIcons">;
using IconEvent = std::variant<FetchIcons>;

using IconInitial = Marker<"IconState.initial">;
using IconLoading = Marker<"IconState.loading">;
// The callback that emits this does not look at the size, so an empty list counts as loaded.
struct IconLoaded {
  QList<CategoryIconModel> icons;
  bool operator==(const IconLoaded&) const = default;
};
using IconError = MessageState<"IconState.error">;
using IconState = std::variant<IconInitial, IconLoading, IconLoaded, IconError>;
QString toString(const IconEvent& event);
QString toString(const IconState& state);

// The server's icon list for categories.
class IconBloc : public Bloc<IconEvent, IconState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch icons");
  explicit IconBloc(CategoryRepo& repo, QObject* parent = nullptr);

 private:
  QCoro::Task<> onFetch(FetchIcons event);
  CategoryRepo& m_repo;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
