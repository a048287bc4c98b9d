#pragma once

#include "blocs/category_bloc/category_bloc.h"
#include "core/utils/await_guard.h"
#include "widgets/submission_gate.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace velto {

struct AppContext;

// "/category-details": one category with its trail of ancestors, description, sub-categories and
// products, and (for the branch's own categories, outside POS mode) Edit and Delete.
class CategoryDetailsScreen : public QWidget {
  Q_OBJECT
 public:
  CategoryDetailsScreen(AppContext& context, CategoryModel category, QWidget* parent = nullptr);

  // The reloaded record of the route's category when the list holds it, else the route's record.
  CategoryModel shown() const;
  QToolButton* menuButton() const { return m_menu; }
  QAction* editAction() const { return m_edit; }
  QAction* deleteAction() const { return m_delete; }
  QStringList trailNames() const;
  QList<QWidget*> subCategoryRows() const;
  QList<QWidget*> productTiles() const;
  QString itemsHeader() const;

  QCoro::Task<> editCategory();
  QCoro::Task<> confirmDelete();

 private:
  void onState();
  void render();
  // Opens the details of another category in place of this page.
  void replaceWith(const CategoryModel& category);

  AppContext& m_context;
  CategoryModel m_category;
  QPointer<CategoryBloc> m_bloc;
  CategoryState m_lastState;
  QLabel* m_title;
  QLabel* m_icon;
  QWidget* m_badge;
  QToolButton* m_menu = nullptr;
  QAction* m_edit = nullptr;
  QAction* m_delete = nullptr;
  QVBoxLayout* m_body;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
