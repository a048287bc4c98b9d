#pragma once

#include "blocs/pos_session_bloc/pos_session_bloc.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace velto {

struct AppContext;
class AppConfirmDialog;
class CustomTextField;
class PosSessionBloc;

// "Exit POS Mode": the owner types their password; the POS session signs the owner in again and
// ends POS mode. Follows the POS session's state: busy while exiting, the failure under the field,
// and on success it calls `onExited` and moves on to the dashboard.
class AdminExitPOSDialog : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Exit POS Mode");
  static inline const QString kPrompt = QStringLiteral("Please enter the administrator password to exit POS Mode.");
  static inline const QString kConfirm = QStringLiteral("Verify & Exit");

  AdminExitPOSDialog(AppContext& context, std::function<void()> onExited, QWidget* parent = nullptr);

  // Opens the dialog over the window of `from`; tapping outside closes it.
  static AdminExitPOSDialog* open(AppContext& context, QWidget* from, std::function<void()> onExited);

  CustomTextField* passwordField() const { return m_password; }
  AppConfirmDialog* confirmDialog() const { return m_dialog; }
  std::optional<QString> errorText() const { return m_error; }
  QLabel* accountLabel() const { return m_account; }

  void submit();

 private:
  void onSessionState();
  void setError(std::optional<QString> error);

  AppContext& m_context;
  std::function<void()> m_onExited;
  QPointer<PosSessionBloc> m_session;
  CustomTextField* m_password = nullptr;
  QLabel* m_account = nullptr;
  QLabel* m_errorLabel = nullptr;
  AppConfirmDialog* m_dialog = nullptr;
  std::optional<QString> m_error;
  bool m_exited = false;
  // The password field had the keyboard when the check began: it has it back if the check fails.
  bool m_fieldHadKeyboard = false;
};

}  // namespace velto
