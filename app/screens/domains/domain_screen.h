#pragma once

#include "blocs/domain_bloc/domain_bloc.h"
#include "core/utils/await_guard.h"
#include "models/domain_model/domain_model.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace velto {

struct AppContext;
class ListPage;
class PermissionGate;
class PrimaryButton;

// One domain of the list: its name with the "Primary" badge and the date it was added. A tap (or
// Enter) opens the domain in the browser; the actions menu offers "Edit", "Copy URL" and, unless
// the domain is primary, "Delete".
class DomainCard : public QAbstractButton {
  Q_OBJECT
 public:
  DomainCard(AppContext& context, DomainModel domain, QWidget* parent = nullptr);

  const DomainModel& domain() const { return m_domain; }
  QToolButton* menuButton() const { return m_menu; }
  PermissionGate* menuGate() const { return m_menuGate; }
  // The entries of the actions menu, by their texts.
  QStringList menuEntries() const;
  // Runs a menu entry ("Edit", "Copy URL", "Delete") as choosing it does.
  void choose(const QString& entry);

  // The address a tap opens: the name with "https://" in front unless it starts with "http".
  static QString addressOf(const QString& domainName);
  // "MM/dd/yyyy" of the timestamp as written (a UTC time keeps its UTC date); empty when unreadable.
  static QString addedDate(const QString& createdAt);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A double click opens the domain once: its second press is not a tap of its own.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QCoro::Task<> openInBrowser();
  QCoro::Task<> confirmDelete();

  AppContext& m_context;
  DomainModel m_domain;
  QMenu* m_actions = nullptr;
  QToolButton* m_menu = nullptr;
  PermissionGate* m_menuGate = nullptr;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

// "/domains": the current branch's web domains with a search and the add button.
class DomainScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Domains");
  static inline const QString kLoadFailed = QStringLiteral("Failed to load domains");
  static inline const QString kEmpty = QStringLiteral("No domains found");

  explicit DomainScreen(AppContext& context, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return m_search; }
  ListPage* list() const { return m_list; }
  QList<DomainCard*> cards() const;
  PrimaryButton* addButton() const { return m_add; }
  PermissionGate* addGate() const { return m_addGate; }
  PrimaryButton* tryAgainButton() const { return m_tryAgain; }
  // Whether the full-page error shows.
  bool showsFailure() const;
  // Whether name matches the search text (lower-cased containment, the search not trimmed).
  static bool matches(const DomainModel& domain, const QString& search);

  void fetch();

 private:
  void onState();
  void render();

  AppContext& m_context;
  QPointer<DomainBloc> m_bloc;
  DomainState m_lastState;
  QString m_searchText;
  QLineEdit* m_search = nullptr;
  ListPage* m_list = nullptr;
  QWidget* m_failure = nullptr;
  QLabel* m_failureMessage = nullptr;
  PrimaryButton* m_tryAgain = nullptr;
  PrimaryButton* m_add = nullptr;
  PermissionGate* m_addGate = nullptr;
};

}  // namespace velto
