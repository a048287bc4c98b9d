/*
 * Runs two independent loads, the picture gallery and the icon list, in the same way. Each handler
 * emits its loading state, then gives guardedRequest the repository read with one callback for the
 * result and one for the failure. Neither holder keeps a copy beside its state, so each fetch
 * event asks the repository again.
 */
#include "blocs/category_image_bloc/category_image_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include "core/utils/error_handler.h"
#include "repositories/category_repo/category_repo.h"

#include <QPointer>

namespace velto {

QString toString(const CategoryImageEvent& event) { return alternativeText(event); }

QString toString(const CategoryImageState& state) {
  return familyText(state, Overloaded{
                               [](const CategoryImageSuccess& s) {
                                 return textForm("CategoryImageState.success", {{"images", s.images}});
                               },
                               [](const CategoryImageError& s) {
                                 return textForm("CategoryImageState.error", {{"error", s.error}});
                               },
                           });
}

QString toString(const IconEvent& event) { return alternativeText(event); }

// IconError needs no lambda here because it is a shared message state; CategoryImageError is a
// struct of its own and has one above.
QString toString(const IconState& state) {
  return familyText(state, [](const IconLoaded& s) { return textForm("IconState.loaded", {{"icons", s.icons}}); });
}

CategoryImageBloc::CategoryImageBloc(CategoryRepo& repo, QObject* parent)
    : Bloc(CategoryImageInitial{}, parent), m_repo(repo) {
  on<FetchImages>(&CategoryImageBloc::onFetch);
}

QCoro::Task<> CategoryImageBloc::onFetch(FetchImages) {
  const AwaitGuard guard = m_awaits.guard();
  // The loading state has no list, so pictures from an earlier load leave the state until this one
  // ends.
  emit(CategoryImageLoading{});
  auto search = [this] { return m_repo.searchCategoryImages(); };
  auto found = [this](QList<CategoryImageModel> images) { emit(CategoryImageSuccess{std::move(images)}); };
  auto failed = failureAs<CategoryImageError>(kFetchFailed);
  co_await guardedRequest(guard, std::move(search), std::move(found), std::move(failed));
}

IconBloc::IconBloc(CategoryRepo& repo, QObject* parent) : Bloc(IconInitial{}, parent), m_repo(repo) {
  on<FetchIcons>(&IconBloc::onFetch);
}

QCoro::Task<> IconBloc::onFetch(FetchIcons) {
  // Taken before the first wait, so that a resume after the owner has gone can be noticed.
  const AwaitGuard guard = m_awaits.guard();
  emit(IconLoading{});
  auto read = [this] { return m_repo.getIcons(); };
  auto loaded = [this](QList<CategoryIconModel> icons) { emit(IconLoaded{std::move(icons)}); };
  auto failed = failureAs<IconError>(kFetchFailed);
  co_await guardedRequest(guard, std::move(read), std::move(loaded), std::move(failed));
}

}  // namespace velto
