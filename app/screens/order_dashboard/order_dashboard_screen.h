#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace velto {

struct AppContext;
class BranchBloc;
class PrimaryButton;
class ProductSetupBloc;

// "/orders", the landing page after a sign-in and after a branch is chosen or created. So far it
// does what the branch pages rely on: it asks for the branch list when none is held, sends a user
// without branches to "/welcome" and one without a current branch to "/select-branch", and names
// the current branch. The order board itself is not part of it yet.
class OrderDashboardScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Orders");

  explicit OrderDashboardScreen(AppContext& context, QWidget* parent = nullptr);

  QString branchText() const;

 private:
  void follow();
  void followOrderTypes(qint64 branchId);

  AppContext& m_context;
  QPointer<BranchBloc> m_branches;
  QLabel* m_branch;
  bool m_left = false;
  QPointer<ProductSetupBloc> m_setup;
  PrimaryButton* m_addOrder = nullptr;
  std::optional<qint64> m_setupBranch;
};

}  // namespace velto
