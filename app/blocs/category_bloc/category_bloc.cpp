#include "blocs/category_bloc/category_bloc.h"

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
  return std::visit(Overloaded{
                        [](const CategoryInitial&) { return textForm("CategoryState.initial"); },
                        [](const CategoryLoading&) { return textForm("CategoryState.loading"); },
                        [](const CategoryLoaded& s) {
                          return textForm("CategoryState.loaded", {{"categories", s.categories},
                                                                   {"allCategories", s.allCategories},
                                                                   {"isRefreshing", s.isRefreshing}});
                        },
                        [](const CategorySuccess& s) {
                          return textForm("CategoryState.success", {{"message", s.message}});
                        },
                        [](const CategoryError& s) {
                          return textForm("CategoryState.error", {{"message", s.message}});
                        },
                    },
                    state);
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
  if (held && m_lastBranchId == event.branchId) {
    CategoryLoaded refreshing = *held;
    refreshing.isRefreshing = true;
    emit(std::move(refreshing));
  } else {
    emit(CategoryLoading{});
    co_await Clock::current().sleep(std::chrono::milliseconds(300));
    if (!guard) {
      co_return;
    }
  }
  m_lastBranchId = event.branchId;
  std::exception_ptr failure;
  QList<CategoryModel> categories;
  try {
    categories = co_await m_repo.searchCategories(event.branchId);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (failure) {
    emit(CategoryError{ErrorHandler::formatError(failure, kFetchFailed)});
    co_return;
  }
  m_kept = categories;
  emit(CategoryLoaded{categories, categories, false});
}

QCoro::Task<> CategoryBloc::onSearch(SearchCategories event) {
  if (!std::holds_alternative<CategoryLoaded>(state())) {
    co_return;
  }
  if (event.query.isEmpty()) {
    emit(CategoryLoaded{m_kept, m_kept, false});
    co_return;
  }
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

QCoro::Task<> CategoryBloc::write(Write kind, qint64 id, QJsonObject input) {
  const AwaitGuard guard = m_awaits.guard();
  emit(CategoryLoading{});
  std::exception_ptr failure;
  try {
    switch (kind) {
      case Write::Add:
        co_await m_repo.addCategory(input);
        break;
      case Write::Update:
        co_await m_repo.updateCategory(id, input);
        break;
      case Write::Delete:
        co_await m_repo.deleteCategory(id);
        break;
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (failure) {
    const QString& fallback = kind == Write::Add ? kAddFailed : kind == Write::Update ? kUpdateFailed : kDeleteFailed;
    emit(CategoryError{ErrorHandler::formatError(failure, fallback)});
    co_return;
  }
  emit(CategorySuccess{kind == Write::Add ? kAdded : kind == Write::Update ? kUpdated : kDeleted});
  if (m_lastBranchId) {
    add(FetchCategories{*m_lastBranchId});
  }
}

}  // namespace velto
