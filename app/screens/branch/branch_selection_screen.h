#pragma once

#include "core/utils/await_guard.h"
#include "models/branch_model/branch_model.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>

#include <optional>

namespace velto {

struct AppContext;
class BranchBloc;
class CardButton;
class FlatIconButton;
class IconButton;
class ListPage;
class PrimaryButton;

// "/select-branch": the signed-in user's branches; a tap makes one the current branch of the
// whole application and opens the order dashboard. "New Branch" (and the button of the empty list)
// opens the branch-type sheet that starts the creation of a branch.
class BranchSelectionScreen : public QWidget {
  Q_OBJECT
 public:
  enum class View { Spinner, Error, Empty, List };
  static inline const QString kTitle = QStringLiteral("Select Branch");
  static inline const QString kNewBranch = QStringLiteral("New Branch");
  static inline const QString kNoBranches = QStringLiteral("No Branches Found");
  static inline const QString kNoBranchesText =
      QStringLiteral("You haven't created any branches yet.\nStart by adding your first one.");
  static inline const QString kCreateBranch = QStringLiteral("Create Branch");
  static inline const QString kActive = QStringLiteral("Active");
  static inline const QString kNoAddress = QStringLiteral("No address provided");

  explicit BranchSelectionScreen(AppContext& context, QWidget* parent = nullptr);

  View view() const;
  FlatIconButton* newBranchButton() const { return m_newBranch; }
  PrimaryButton* createButton() const { return m_create; }
  // One card per branch, in the list's order.
  QList<CardButton*> cards() const { return m_cards; }
  QString errorText() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void fetch();
  QWidget* buildCard(const BranchModel& branch, bool current);
  void select(qint64 branchId);
  QCoro::Task<> switchTo(qint64 branchId);
  void followSelection();

  AppContext& m_context;
  QPointer<BranchBloc> m_branches;
  FlatIconButton* m_newBranch;
  IconButton* m_back = nullptr;
  ListPage* m_page;
  PrimaryButton* m_create = nullptr;
  QList<CardButton*> m_cards;
  std::optional<qint64> m_pendingSelection;
  AwaitScope m_awaits;
};

}  // namespace velto
