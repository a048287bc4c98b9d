#pragma once

#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/utils/await_guard.h"
#include "widgets/app_confirm_dialog.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace velto {

struct AppContext;
class AppConfirmDialog;
class CustomTextField;
class LinkButton;
class ListPage;
class PosSessionBloc;
class PrimaryButton;
class TextEditingController;

// The lock screen of a terminal in POS mode ("/pos-staff-login"): a staff member signs in with
// their own account, an unfinished cart left by the previous one can be restored, and the owner
// leaves POS mode through the exit dialog.
class PosStaffLoginScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("POS Cashier Terminal");
  static inline const QString kHeading = QStringLiteral("POS Mode Locked");
  static inline const QString kStaffRequired = QStringLiteral("Staff ID is required");
  static inline const QString kLogin = QStringLiteral("POS Login");
  static inline const QString kExit = QStringLiteral("Exit POS Mode (Admin required)");
  static inline const QString kRestoreTitle = QStringLiteral("Restore Unfinished Order?");
  static inline const QString kRestoreMessage = QStringLiteral(
      "We found an unfinished order from the previous session. Would you like to restore the cart items and "
      "details?");

  explicit PosStaffLoginScreen(AppContext& context, QWidget* parent = nullptr);

  bool showsForm() const;
  QString branchName() const { return m_branchName; }
  CustomTextField* staffField() const { return m_staff; }
  CustomTextField* passwordField() const { return m_password; }
  PrimaryButton* loginButton() const { return m_login; }
  LinkButton* exitButton() const { return m_exit; }
  QWidget* pendingCartMark() const { return m_pendingCart; }
  // The restore question while it is open.
  AppConfirmDialog* restoreDialog() const { return m_restoreDialog; }

  void submit();
  void showAdminExitDialog();

 private:
  QCoro::Task<> loadBranchName();
  QCoro::Task<> afterStaffLogin();
  void showRestoreCartDialog(QJsonObject snapshot);
  QCoro::Task<> discardSnapshot();
  void restoreSnapshot(QJsonObject snapshot);
  void onSessionState();
  QWidget* buildForm();

  AppContext& m_context;
  QPointer<PosSessionBloc> m_session;
  QString m_branchName = QStringLiteral("Loading...");
  ListPage* m_page = nullptr;
  QLabel* m_branchLabel = nullptr;
  QWidget* m_pendingCart = nullptr;
  TextEditingController* m_staffController = nullptr;
  TextEditingController* m_passwordController = nullptr;
  CustomTextField* m_staff = nullptr;
  CustomTextField* m_password = nullptr;
  PrimaryButton* m_login = nullptr;
  LinkButton* m_exit = nullptr;
  QPointer<AppConfirmDialog> m_restoreDialog;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
