#pragma once

#include "core/utils/await_guard.h"
#include "models/branch_model/branch_model.h"
#include "widgets/app_icons.h"
#include "widgets/kit_buttons.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velto {

struct AppContext;
class AppBadge;
class BranchBloc;
class BranchDetailBloc;
class FlatIconButton;
class RbacBloc;

// The small menu of the details page: one entry per action, in a panel over the window that
// closes on Escape, on a click outside or once an entry is chosen. It is drawn inside the window
// (no window of its own), so assistive technology finds it as a menu with its items; Up, Down and
// Tab move between the entries, and the focus goes back to the menu button when it closes.
class BranchMenuPopup : public QWidget {
  Q_OBJECT
 public:
  explicit BranchMenuPopup(QWidget* parent);
  FlatIconButton* addEntry(const QString& value, AppIcon icon, const QString& text, const QColor& color);
  QList<FlatIconButton*> entries() const { return m_entries; }
  QWidget* panel() const { return m_panel; }
  // Shows the menu with its right edge under `anchor`'s right edge and the focus on its first entry.
  void popUnder(QWidget* anchor);

 Q_SIGNALS:
  void chosen(const QString& value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  QWidget* m_panel;
  QVBoxLayout* m_column;
  QList<FlatIconButton*> m_entries;
  QPointer<QWidget> m_opener;
};

// "/branch-details": one branch read-only (logo, name, id, type, description, contact and
// location), with a menu to edit or delete it under the branch-administration permission.
class BranchDetailsScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kEdit = QStringLiteral("Edit Branch");
  static inline const QString kDelete = QStringLiteral("Delete Branch");

  BranchDetailsScreen(AppContext& context, BranchModel branch, QWidget* parent = nullptr);

  // The branch shown: the fresh copy from the branch list, else the one the page was opened with.
  BranchModel shownBranch() const;
  FlatIconButton* menuButton() const { return m_menuButton; }
  BranchMenuPopup* openMenu();
  bool canManage() const;
  QString typeName() const;
  // The coordinates as shown: each number in its shortest form, a whole number with one zero.
  static QString formatCoordinate(double value);

  QCoro::Task<> editBranch();
  QCoro::Task<> deleteBranch();

 private:
  void rebuild();
  void refreshBadge();
  void onDetailState();
  QWidget* infoCard(const QString& caption, const QString& value, AppIcon icon, const QColor& tint);
  QWidget* sectionHeading(const QString& text);

  AppContext& m_context;
  BranchModel m_routeBranch;
  QPointer<BranchBloc> m_branches;
  QPointer<BranchDetailBloc> m_detail;
  QPointer<RbacBloc> m_rbac;
  FlatIconButton* m_menuButton;
  QWidget* m_body = nullptr;
  QVBoxLayout* m_bodyHost;
  AppBadge* m_badge = nullptr;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
