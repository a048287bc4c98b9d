#pragma once

#include "models/branch_model/branch_model.h"
#include "widgets/app_icons.h"
#include "widgets/deferred_call.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace velto {

struct AppContext;
class BillingProfileWatch;
class PrimaryButton;

// One row of the drawer: icon and label, faintly tinted in the primary colour when selected.
class DrawerTile : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Trailing { None, Expand, Collapse };
  DrawerTile(AppIcon icon, QString label, bool selected, QWidget* parent = nullptr);

  bool isSelected() const { return m_selected; }
  void setBold(bool bold);
  void setTrailing(Trailing trailing);
  void setIndent(int indent);
  // A widget shown at the right end (the POS-mode switch).
  void setTrailingWidget(QWidget* widget);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  AppIcon m_icon;
  bool m_selected;
  bool m_bold = false;
  bool m_hover = false;
  int m_indent = 0;
  Trailing m_trailing = Trailing::None;
  QWidget* m_trailingWidget = nullptr;
};

// A small on/off switch in the primary colour.
class ToggleSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {40, 22}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The "Apply for Velto Billing" button: shown while the branch's billing profile is unknown to be
// there (initial state, also after a fetch that found none, or an error); hidden while loading and
// once a profile is found. The drawer fetches the profile once per appearance of the button.
class ApplyBillingButton : public QWidget {
  Q_OBJECT
 public:
  ApplyBillingButton(AppContext& context, qint64 branchId, BillingProfileWatch* watch, QWidget* parent = nullptr);

  PrimaryButton* button() const { return m_button; }
  qint64 branchId() const { return m_branchId; }

 private:
  void refresh();

  AppContext& m_context;
  qint64 m_branchId;
  QPointer<BillingProfileWatch> m_watch;
  PrimaryButton* m_button = nullptr;
};

// The navigation drawer: the product's name, the current branch's card, the destinations with the
// two collapsible sections, the POS-mode switch and the apply-for-billing button, and the branch
// selector at the bottom. It keeps no data: everything is read again on each rebuild, which follows
// the POS-mode flag, every branch state, every role state and every navigation.
class AppDrawer : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Velto");
  static inline const QString kNoBranch = QStringLiteral("No branch selected");
  static inline const QString kSelectBranch = QStringLiteral("Select Branch...");
  static inline const QString kApplyBilling = QStringLiteral("Apply for Velto Billing");
  static inline const QString kFinanceSection = QStringLiteral("Finance & Reports");
  static inline const QString kManagementSection = QStringLiteral("Management");

  // `matchedLocation` gives the location the entries are compared with.
  AppDrawer(AppContext& context, std::function<QString()> matchedLocation, QWidget* parent = nullptr);

  // Builds the drawer again from its sources (queued after each change).
  void rebuild();

  // The labels of the destinations shown, in order (section titles included), and the selected one.
  QStringList destinationLabels() const;
  QString selectedLabel() const;
  // Every highlighted entry: one at most.
  QStringList selectedLabels() const;
  DrawerTile* tile(const QString& label) const;
  bool isSectionExpanded(const QString& title) const;
  bool hasBranchSelector() const;
  bool hasPosModeSwitch() const;
  ApplyBillingButton* applyBillingButton() const;
  QWidget* branchCard() const;

  // The location that selects "Branch Settings", and the sections' locations.
  static bool selectsBranchSettings(const QString& location);
  static const QStringList& financePaths();
  static const QStringList& managementPaths();

 private:
  void scheduleRebuild() { m_rebuildCall.schedule(); }
  void scheduleBillingProfileFetch();
  QWidget* buildRestaurantCard(const BranchModel& branch, bool isPosMode);
  QWidget* buildBottomSelector(const std::optional<BranchModel>& branch);
  DrawerTile* buildDrawerItem(AppIcon icon, bool selected, const QString& label, std::function<void()> onTap);
  QWidget* buildDrawerSection(const QList<DrawerTile*>& entries, AppIcon icon, bool initiallyExpanded,
                              const QString& title);
  QWidget* buildPosModeSwitchTile();

  AppContext& m_context;
  std::function<QString()> m_matchedLocation;
  QVBoxLayout* m_layout;
  QPointer<QWidget> m_body;
  // Whether each section is open: from the location when it first appears and whenever one of its
  // pages is arrived at, otherwise the user's toggles.
  QHash<QString, bool> m_sectionChoice;
  bool m_locationKnown = false;
  QString m_lastLocation;              // the location of the last build that knew one
  bool m_arrived = false;              // the current build is the first on its location
  bool m_applyBillingPresent = false;  // the apply button was part of the last build
  DeferredCall m_rebuildCall{this, [this] { rebuild(); }};
};

}  // namespace velto
