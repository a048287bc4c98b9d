#pragma once

#include "blocs/category_bloc/category_bloc.h"
#include "widgets/accessibility.h"
#include "widgets/catalogue_ui.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace velto {

struct AppContext;

// Questions about the category tree, answered by scanning the whole loaded list.
namespace category_tree {
QList<CategoryModel> childrenOf(const QList<CategoryModel>& all, std::optional<qint64> parentId);
int childCount(const QList<CategoryModel>& all, qint64 id);
std::optional<CategoryModel> find(const QList<CategoryModel>& all, qint64 id);
// The ancestors from the root down to the category `startId` names (inclusive); stops at an id
// that is not loaded and at a repeated id (a cycle).
QList<CategoryModel> trail(const QList<CategoryModel>& all, std::optional<qint64> startId);
}  // namespace category_tree

// The category search field: every change reports the whole text.
class CategorySearchBar : public QWidget {
  Q_OBJECT
 public:
  explicit CategorySearchBar(std::function<void(QString)> onChanged, QWidget* parent = nullptr);
  QLineEdit* field() const { return m_field; }

 private:
  QLineEdit* m_field;
};

// One category tile of the browser.
class CategoryCard : public catalogue_ui::CatalogueCard {
  Q_OBJECT
 public:
  CategoryCard(const CategoryModel& category, bool hasChildren, int childCount, std::function<void()> onTap,
               QWidget* parent = nullptr);
  const CategoryModel& category() const { return m_category; }
  QString subtitle() const { return m_subtitle; }
  bool isGlobal() const { return !m_category.branchId.has_value(); }
  static QString subtitleFor(const CategoryModel& category, bool hasChildren, int childCount);

 private:
  CategoryModel m_category;
  QString m_subtitle;
};

// "/categories": the branch's category tree one level at a time, with a search over all levels.
class CategoryScreen : public catalogue_ui::ListScreen {
  Q_OBJECT
 public:
  explicit CategoryScreen(AppContext& context, QWidget* parent = nullptr);

  std::optional<qint64> currentParent() const { return m_parent; }
  QString title() const;
  QList<CategoryCard*> cards() const;
  // The trail strip's chip texts, home first excluded ("Level n" last); empty when hidden.
  QStringList trailTexts() const;
  QList<QAbstractButton*> trailChips() const;
  QString emptyTitle() const;
  QToolButton* backButton() const { return m_back; }
  QAbstractButton* goUpButton() const { return m_goUp; }
  QAbstractButton* homeButton() const { return m_home; }
  CategorySearchBar* searchBar() const { return m_search; }

  void showLevel(std::optional<qint64> parent);
  // One level up (the back arrow, and a back request while below the root).
  void goUp();
  void refreshList();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render();
  void renderTrail(const QList<CategoryModel>& all);

  AppContext& m_context;
  QPointer<CategoryBloc> m_bloc;
  std::optional<qint64> m_parent;
  QString m_searchText;
  QToolButton* m_back;
  QLabel* m_title;
  CategorySearchBar* m_search;
  QWidget* m_trailStrip;
  QWidget* m_trail;
  QHBoxLayout* m_trailRow;
  QAbstractButton* m_home = nullptr;
  QLabel* m_emptyTitle;
  QLabel* m_emptyText;
  QAbstractButton* m_goUp;
};

}  // namespace velto
