#pragma once

#include "models/category_model/category_model.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace velto {

struct AppContext;
class PrimaryButton;
class ProductSetupBloc;

// Chooses the product's category among the branch's: the roots (on a mart a tree that opens level
// by level, where only leaves can be chosen), or the flat matches of a search.
class CategorySelectionSheet : public QWidget {
  Q_OBJECT
 public:
  CategorySelectionSheet(AppContext& context, std::optional<qint64> selectedId, std::function<void(qint64)> onSelected,
                         QWidget* parent = nullptr);

  // The categories on show, in order.
  QList<CategoryModel> visibleCategories() const;
  QList<QWidget*> rows() const { return m_rows; }
  QLineEdit* searchField() const { return m_search; }
  // The sheet asks for the size it is given (a share of the window's height).
  QSize sizeHint() const override { return minimumSize(); }
  PrimaryButton* nextButton() const { return m_next; }
  std::optional<qint64> selectedId() const { return m_selected; }
  void setQuery(const QString& text);

 private:
  void rebuild();
  bool hasChildren(qint64 id) const;
  void appendVisible(QList<CategoryModel>& out, std::optional<qint64> parent) const;
  void tap(const CategoryModel& category);

  AppContext& m_context;
  ProductSetupBloc* m_setup;
  std::function<void(qint64)> m_onSelected;
  std::optional<qint64> m_selected;
  QList<CategoryModel> m_categories;
  QSet<qint64> m_expanded;
  bool m_isMart = false;
  QString m_query;
  QLineEdit* m_search = nullptr;
  QWidget* m_list = nullptr;
  QVBoxLayout* m_listLayout = nullptr;
  QList<QWidget*> m_rows;
  PrimaryButton* m_next = nullptr;
};

}  // namespace velto
