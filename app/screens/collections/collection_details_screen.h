#pragma once

#include "blocs/collection_detail_bloc/collection_detail_bloc.h"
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
namespace catalogue_ui {
class Picture;
}

// "/collection-details": one collection with its picture, description and products, and (outside
// POS mode) its edit and delete. It shows, edits and deletes only the collection of its route: a
// loaded record of another collection in the shared state holder is never taken for it.
class CollectionDetailsScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kDeleted = QStringLiteral("Collection deleted successfully");

  CollectionDetailsScreen(AppContext& context, CollectionModel collection, QWidget* parent = nullptr);

  // The collection on screen: the loaded details of this route's collection, else the route's record.
  const CollectionModel& shown() const { return m_shown; }
  bool isLoadingDetails() const { return m_loading; }
  QToolButton* menuButton() const { return m_menu; }
  QAction* editAction() const { return m_edit; }
  QAction* deleteAction() const { return m_delete; }
  QList<QWidget*> productTiles() const;
  QString countText() const;

  QCoro::Task<> editCollection();
  QCoro::Task<> confirmDelete();

 private:
  void onState();
  void render();

  AppContext& m_context;
  CollectionModel m_collection;
  CollectionModel m_shown;
  QPointer<CollectionDetailBloc> m_bloc;
  CollectionDetailState m_lastState;
  bool m_loading = false;
  bool m_detailsLoaded = false;
  bool m_deleting = false;
  catalogue_ui::Picture* m_picture;
  QToolButton* m_menu = nullptr;
  QAction* m_edit = nullptr;
  QAction* m_delete = nullptr;
  QLabel* m_name;
  QLabel* m_description;
  QLabel* m_count;
  QWidget* m_countSpinner;
  QVBoxLayout* m_products;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
