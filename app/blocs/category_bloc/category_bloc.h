#pragma once

#include "blocs/category_bloc/category_event.h"
#include "blocs/category_bloc/category_state.h"
#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"

#include <optional>

namespace velto {

class CategoryRepo;

// A branch's categories with a local name search, and the category writes.
class CategoryBloc : public Bloc<CategoryEvent, CategoryState> {
  Q_OBJECT
 public:
  static inline const QString kFetchFailed = QStringLiteral("Failed to fetch categories");
  static inline const QString kAddFailed = QStringLiteral("Failed to add category");
  static inline const QString kUpdateFailed = QStringLiteral("Failed to update category");
  static inline const QString kDeleteFailed = QStringLiteral("Failed to delete category");
  static inline const QString kAdded = QStringLiteral("Category added successfully");
  static inline const QString kUpdated = QStringLiteral("Category updated successfully");
  static inline const QString kDeleted = QStringLiteral("Category deleted successfully");

  explicit CategoryBloc(CategoryRepo& repo, QObject* parent = nullptr);

  // Sign-out: forgets the branch and the kept list; publishes nothing.
  void clearLastBranchId();
  std::optional<qint64> lastBranchId() const { return m_lastBranchId; }

 private:
  QCoro::Task<> onFetch(FetchCategories event);
  QCoro::Task<> onSearch(SearchCategories event);
  QCoro::Task<> onAdd(AddCategory event);
  QCoro::Task<> onUpdate(UpdateCategory event);
  QCoro::Task<> onDelete(DeleteCategory event);
  enum class Write { Add, Update, Delete };
  QCoro::Task<> write(Write kind, qint64 id, QJsonObject input);

  CategoryRepo& m_repo;
  QList<CategoryModel> m_kept;
  std::optional<qint64> m_lastBranchId;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
