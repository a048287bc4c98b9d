#pragma once

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/await_guard.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace velto {

struct AppContext;
class AppConfirmDialog;
class AuthBloc;
class ListPage;
class NetworkAvatar;
class PosModeService;
class PosSessionBloc;
class ProfileBloc;
class SilentLoadingBar;

// The signed-in user's account ("/profile", also opened as a modal from the app bar's avatar):
// photo, name, e-mail, password change, privacy policy, log-out (the POS log-out in POS mode) and
// the way to account deletion on the public website.
class ProfileScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Profile");
  static inline const QString kLogOut = QStringLiteral("Log Out");
  static inline const QString kPosLogOut = QStringLiteral("POS Log Out");

  // `close` leaves the screen (closes the modal or pops the page).
  ProfileScreen(AppContext& context, std::function<void()> close, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {560, 760}; }

  QWidget* logOutButton() const { return m_logOut; }
  QString logOutText() const;
  QWidget* content() const { return m_content; }
  // The tile with this label ("Full Name", "Email Address", "Password", "Privacy Policy").
  QWidget* tile(const QString& label) const;
  ListPage* listPage() const { return m_page; }
  // The log-out confirmation while it is open.
  AppConfirmDialog* logOutDialog() const { return m_logOutDialog; }

  void openLogOutDialog();
  void openEditName();
  void openChangePassword();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void renderContent();
  void keepKeyboardPlace();
  void giveKeyboardBack();
  // The control of the current content named `name` (not one of a content built before).
  QWidget* shownControl(const QString& name) const;
  void onProfileState();
  void refreshLogOutDialog();
  QCoro::Task<> pickPhoto();
  QCoro::Task<> confirmRemovePhoto();
  QCoro::Task<> openLink(QString url);

  AppContext& m_context;
  std::function<void()> m_close;
  QPointer<ProfileBloc> m_profile;
  QPointer<AuthBloc> m_auth;
  QPointer<PosSessionBloc> m_session;
  QPointer<PosModeService> m_posMode;
  SilentLoadingBar* m_loadingBar = nullptr;
  ListPage* m_page = nullptr;
  QWidget* m_content = nullptr;
  QVBoxLayout* m_contentColumn = nullptr;
  QWidget* m_logOut = nullptr;
  QPointer<AppConfirmDialog> m_logOutDialog;
  bool m_logOutIsPos = false;
  bool m_fetched = false;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  SubmissionGate* m_editGate = new SubmissionGate(this);
  // What the content was last built from: the person and the log-out wording.
  std::optional<std::pair<UserModel, QString>> m_renderedFrom;
  // The object name of the control that had the keyboard when the content hid; it has it back when
  // the content shows again.
  QString m_keyboardPlace;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
