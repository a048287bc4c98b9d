#pragma once

#include "blocs/property_bloc/property_bloc.h"
#include "core/utils/await_guard.h"
#include "widgets/accessibility.h"
#include "widgets/catalogue_ui.h"
#include "widgets/submission_gate.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace velto {

struct AppContext;
class PermissionGate;

// The search field of the table list: every change of its text is reported at once; the cross,
// shown while there is text, empties it.
class PropertySearchBar : public QWidget {
  Q_OBJECT
 public:
  explicit PropertySearchBar(std::function<void(QString)> onChanged, QWidget* parent = nullptr);
  QLineEdit* field() const { return m_field; }
  QToolButton* clearButton() const { return m_clear; }

 private:
  std::function<void(QString)> m_onChanged;
  QLineEdit* m_field;
  QToolButton* m_clear;
};

// One table of the list: its name and capacity; a tap runs `onTap`, and outside POS mode a "more"
// menu offers "Edit" and "Delete".
class PropertyCard : public catalogue_ui::CatalogueCard {
  Q_OBJECT
 public:
  PropertyCard(AppContext& context, PropertyModel table, std::function<void()> onTap, QWidget* parent = nullptr);
  const PropertyModel& table() const { return m_table; }
  // The menu button (none in POS mode), and the entries it offers ("edit", "delete").
  QToolButton* menuButton() const { return m_menu; }
  PermissionGate* menuGate() const { return m_menuGate; }
  void choose(const QString& value);

 private:
  void tapped();
  QCoro::Task<> showDeleteConfirmation();

  AppContext& m_context;
  PropertyModel m_table;
  std::function<void()> m_onTap;
  QToolButton* m_menu = nullptr;
  PermissionGate* m_menuGate = nullptr;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
};

// "/properties": the current branch's dining tables with a local search and the add button.
class PropertiesScreen : public catalogue_ui::ListScreen {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Tables");

  explicit PropertiesScreen(AppContext& context, QWidget* parent = nullptr);

  QList<PropertyCard*> cards() const;
  PropertySearchBar* searchBar() const { return m_search; }
  QWidget* retryButton() const;
  // The list's filter: empty text passes all; else the lower-cased name or capacity contains it.
  static bool matches(const PropertyModel& table, const QString& search);
  // Fetches again, as pulling the list down does.
  void refreshList();

 private:
  void render();

  AppContext& m_context;
  QPointer<PropertyBloc> m_bloc;
  QString m_searchText;
  PropertySearchBar* m_search;
};

}  // namespace velto
