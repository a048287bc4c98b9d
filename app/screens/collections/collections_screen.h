#pragma once

#include "blocs/collection_bloc/collection_bloc.h"
#include "core/utils/await_guard.h"
#include "widgets/accessibility.h"
#include "widgets/catalogue_ui.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace velto {

struct AppContext;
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
class CollectionsScreen : public catalogue_ui::ListScreen {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Collections");

  explicit CollectionsScreen(AppContext& context, QWidget* parent = nullptr);

  QList<CollectionCard*> cards() const;
  QLineEdit* searchField() const { return m_search; }
  void refreshList();

 private:
  void render();
  QCoro::Task<> openDetails(CollectionModel collection);

  AppContext& m_context;
  QPointer<CollectionBloc> m_bloc;
  QLineEdit* m_search;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
