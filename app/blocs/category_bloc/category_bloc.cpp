/*
 * Loads a branch's categories, filters them by name in memory and sends the category writes to the
 * repository. A load stores its result in m_kept, and a search filters that list without asking
 * the repository. The writes share one path that emits loading, runs the request and, on success,
 * asks for the last loaded branch again, so m_lastBranchId links the two halves. Handlers that
 * wait hold a guard from m_awaits and stop at it when the owner has gone.
 */
#include "blocs/category_bloc/category_bloc.h"

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/category_repo/category_repo.h"

#include <QPointer>

namespace velto {

QString toString(const CategoryEvent& event) {
  return std::visit(Overloaded{
                        [](const FetchCategories& e) {
                          return textForm("CategoryEvent.fetchCategories", {{"branchId", e.branchId}});
                        },
                        [](const SearchCategories& e) {
                          return textForm("CategoryEvent.searchCategories", {{"query", e.query}});
                        },
                        [](const AddCategory& e) {
                          return textForm("CategoryEvent.addCategory", {{"input", e.input}});
                        },
                        [](const UpdateCategory& e) {
                          return textForm("CategoryEvent.updateCategory", {{"id", e.id}, {"input", e.input}});
                        },
                        [](const DeleteCategory& e) {
                          return textForm("CategoryEvent.deleteCategory", {{"id", e.id}});
                        },
                    },
                    event);
}

QString toString(const CategoryState& state) {
  return familyText(state, [](const CategoryLoaded& s) {
    return textForm(
        "CategoryState.loaded",
        {{"categories", s.categories}, {"allCategories", s.allCategories}, {"isRefreshing", s.isRefreshing}});
  });
}

CategoryBloc::CategoryBloc(CategoryRepo& repo, QObject* parent) : Bloc(CategoryInitial{}, parent), m_repo(repo) {
  on<FetchCategories>(&CategoryBloc::onFetch);
  on<SearchCategories>(&CategoryBloc::onSearch);
  on<AddCategory>(&CategoryBloc::onAdd);
  on<UpdateCategory>(&CategoryBloc::onUpdate);
  on<DeleteCategory>(&CategoryBloc::onDelete);
}

void CategoryBloc::clearLastBranchId() {
  m_lastBranchId.reset();
  m_kept.clear();
}

QCoro::Task<> CategoryBloc::onFetch(FetchCategories event) {
  const AwaitGuard guard = m_awaits.guard();
  const auto* held = std::get_if<CategoryLoaded>(&state());
  // Asking again for the branch already on show keeps its list in the state with isRefreshing set;
  // another branch, or a state without a list, goes through CategoryLoading instead.
  if (held && m_lastBranchId == event.branchId) {
    CategoryLoaded refreshing = *held;
    refreshing.isRefreshing = true;
    emit(std::move(refreshing));
  } else {
    emit(CategoryLoading{});
    co_await Clock::current().sleep(std::chrono::milliseconds(300));
    // The owner may have gone during the pause, and the lines below use its members.
    if (!guard) {
      co_return;
    }
  }
  // Set before the request, so a later write knows which branch to reload even if this load fails.
  m_lastBranchId = event.branchId;
  auto search = [this, branchId = event.branchId] { return m_repo.searchCategories(branchId); };
  auto found = [this](QList<CategoryModel> categories) {
    m_kept = categories;
    emit(CategoryLoaded{categories, categories, false});
  };
  auto failed = failureAs<CategoryError>(kFetchFailed);
  co_await guardedRequest(guard, std::move(search), std::move(found), std::move(failed));
}

QCoro::Task<> CategoryBloc::onSearch(SearchCategories event) {
  if (!std::holds_alternative<CategoryLoaded>(state())) {
    co_return;
  }
  // An empty query ends the search by showing the whole kept list again.
  if (event.query.isEmpty()) {
    emit(CategoryLoaded{m_kept, m_kept, false});
    co_return;
  }
  // Both sides are lower-cased, so the query TEA finds Green Tea; a category without a name counts
  // as empty text and is not found.
  const QString needle = event.query.toLower();
  QList<CategoryModel> shown;
  for (const CategoryModel& category : m_kept) {
    if (category.name.value_or(QString()).toLower().contains(needle)) {
      shown.append(category);
    }
  }
  emit(CategoryLoaded{std::move(shown), m_kept, false});
}

QCoro::Task<> CategoryBloc::onAdd(AddCategory event) { co_await write(Write::Add, 0, std::move(event.input)); }
QCoro::Task<> CategoryBloc::onUpdate(UpdateCategory event) {
  co_await write(Write::Update, event.id, std::move(event.input));
}
QCoro::Task<> CategoryBloc::onDelete(DeleteCategory event) { co_await write(Write::Delete, event.id, QJsonObject()); }

// The id is 0 for an add and input is empty for a delete; the request below ignores them in those
// cases.
QCoro::Task<> CategoryBloc::write(Write kind, qint64 id, QJsonObject input) {
  const AwaitGuard guard = m_awaits.guard();
  emit(CategoryLoading{});
  auto request = [this, kind, id, input] {
    if (kind == Write::Add) {
      return m_repo.addCategory(input);
    }
    if (kind == Write::Update) {
      return m_repo.updateCategory(id, input);
    }
    return m_repo.deleteCategory(id);
  };
  auto written = [this, kind](bool) {
    emit(CategorySuccess{kind == Write::Add ? kAdded : kind == Write::Update ? kUpdated : kDeleted});
    // The state is now CategorySuccess, so this load takes the CategoryLoading path even for the
    // same branch. After clearLastBranchId there is no branch to reload.
    if (m_lastBranchId) {
      add(FetchCategories{*m_lastBranchId});
    }
  };
  auto failed = failureAs<CategoryError>(kind == Write::Add      ? kAddFailed
                                         : kind == Write::Update ? kUpdateFailed
                                                                 : kDeleteFailed);
  co_await guardedRequest(guard, std::move(request), std::move(written), std::move(failed));
}

}  // namespace velto
