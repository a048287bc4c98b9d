#pragma once

#include "core/utils/await_guard.h"
#include "models/branch_billing_profile_model/branch_billing_profile_model.h"
#include "widgets/kit_buttons.h"

#include <qcoro/qcorotask.h>
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace velto {

class ListPage;
class SubmissionGate;
struct AppContext;

// One tappable settings entry: a title over a subtitle; a click, Enter or Space runs it.
class SettingsTile : public QAbstractButton {
  Q_OBJECT
 public:
  SettingsTile(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_subtitle;
};

// "/branch-settings": the signed-in user's settings of the current branch: the notification switch,
// the doors to the branch's billing set-up (owners, with billing on) and to the printers.
class BranchSettingsScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Branch Settings");
  static inline const QString kBranchRequired = QStringLiteral("Select a branch first to manage billing settings.");
  static inline const QString kSaveFailed = QStringLiteral("Failed to update notification settings.");

  // The branch's billing profile, or none when it has none; the application gives the shared
  // profile lookup (answers are cached per branch).
  using ProfileLookup = std::function<QCoro::Task<std::optional<BranchBillingProfileModel>>(qint64 branchId)>;

  BranchSettingsScreen(AppContext& context, ProfileLookup profileLookup, QWidget* parent = nullptr);

  bool isLoading() const { return m_loading; }
  SwitchRow* notificationSwitch() const { return m_switch; }
  // The section headings shown, in order.
  QStringList sectionTitles() const;
  // The tile with this title, or nullptr.
  SettingsTile* tile(const QString& title) const;

 private:
  QCoro::Task<> loadSettings();
  QCoro::Task<> toggleNotifications(bool value);
  QCoro::Task<> openDevicesScreen();
  QCoro::Task<> showBillingProfileDialog(QString message);
  void openBillingProfileSetup();
  void openBillingManual();
  void rebuildSections();
  std::optional<qint64> selectedBranchId() const;
  std::optional<qint64> signedInUserId() const;

  AppContext& m_context;
  ProfileLookup m_profileLookup;
  bool m_loading = true;
  bool m_switchValue = true;
  ListPage* m_page = nullptr;
  QWidget* m_sections = nullptr;
  QVBoxLayout* m_sectionColumn = nullptr;
  QPointer<SwitchRow> m_switch;
  // One look-up of the devices' way at a time: a second press while the first looks is dropped.
  SubmissionGate* m_devicesGate = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
