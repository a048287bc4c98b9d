#pragma once

#include "blocs/collection_bloc/collection_bloc.h"
#include "core/utils/await_guard.h"
#include "widgets/accessibility.h"
#include "widgets/catalogue_ui.h"
#include "widgets/list_page.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace velto {

struct AppContext;
class PermissionGate;
class SilentLoadingBar;
namespace catalogue_ui {
class Picture;
}

// One collection of the list: its picture, name and product count; a tap runs `onTap`.
class CollectionCard : public catalogue_ui::CatalogueCard {
  Q_OBJECT
 public:
  CollectionCard(CollectionModel collection, std::function<void()> onTap, QWidget* parent = nullptr);
  const CollectionModel& collection() const { return m_collection; }
  catalogue_ui::Picture* thumbnail() const { return m_thumbnail; }
  QString countText() const;
  // "<count> Products", the count being productCount (0 when absent).
  static QString countTextFor(const CollectionModel& collection);

 private:
  CollectionModel m_collection;
  catalogue_ui::Picture* m_thumbnail;
  QLabel* m_count;
};

// "/collections": the branch's collections with a search that asks the server on every change.
class CollectionsScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Collections");
  using View = ListPage::View;

  explicit CollectionsScreen(AppContext& context, QWidget* parent = nullptr);

  View view() const;
  QList<CollectionCard*> cards() const;
  QLineEdit* searchField() const { return m_search; }
  PermissionGate* addButton() const { return m_add.gate; }
  QToolButton* addButtonControl() const { return m_add.button; }
  QString errorText() const;
  SilentLoadingBar* loadingBar() const { return m_bar; }
  void refreshList();

 private:
  void render();
  QCoro::Task<> openDetails(CollectionModel collection);

  AppContext& m_context;
  QPointer<CollectionBloc> m_bloc;
  SilentLoadingBar* m_bar;
  QLineEdit* m_search;
  ListPage* m_list;
  catalogue_ui::FloatingAdd m_add;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
