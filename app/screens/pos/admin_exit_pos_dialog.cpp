/*
 * Asks for the administrator password and passes it to PosSessionBloc, whose state then drives
 * everything the dialog shows. The confirm button and the password field both lead to submit,
 * which only posts an ExitPosMode event; the answer comes back through onSessionState as a busy,
 * failed or ended session. A failure goes through setError to the label under the field. An ended
 * session calls the owner's callback, asks for fresh branches and profile, and routes to the
 * orders page, once per dialog.
 */
#include "screens/pos/admin_exit_pos_dialog.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/pos_ui.h"
#include "widgets/responsive_modal_util.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace velto {

AdminExitPOSDialog::AdminExitPOSDialog(AppContext& context, std::function<void()> onExited, QWidget* parent)
    : QWidget(parent), m_context(context), m_onExited(std::move(onExited)) {
  setObjectName(QStringLiteral("AdminExitPOSDialog"));
  m_session = &m_context.providers.read<PosSessionBloc>();

  auto* form = new QWidget();
  auto* column = kit::flushColumn(form, 10);
  QLabel* prompt = kit::text(kPrompt, AppTheme::font(14), AppTheme::onSurface, form, true);
  column->addWidget(prompt);
  m_account = kit::text(QString(), AppTheme::font(13, QFont::DemiBold), AppTheme::mutedText, form, true);
  m_account->setObjectName(QStringLiteral("exit_account"));
  column->addWidget(m_account);
  m_password = pos_ui::adminPasswordField(
      pos_ui::requirePassword,
      [this] {
        // Clears the shown failure only when there is one, so the sheet is not laid out again for
        // nothing.
        if (m_error) {
          setError(std::nullopt);
        }
      },
      [this] { submit(); }, form);
  m_password->setObjectName(QStringLiteral("exit_password"));
  column->addWidget(m_password);
  m_errorLabel = kit::text(QString(), AppTheme::font(12), AppTheme::error, form, true);
  m_errorLabel->setObjectName(QStringLiteral("exit_error"));
  m_errorLabel->hide();
  column->addWidget(m_errorLabel);

  AppConfirmDialog::Options dialogOptions;
  dialogOptions.title = kTitle;
  dialogOptions.icon = AppIcon::ChevronLeft;
  dialogOptions.content = form;
  dialogOptions.confirmText = kConfirm;
  dialogOptions.cancelText = QStringLiteral("Cancel");
  dialogOptions.confirmColor = AppTheme::error;
  dialogOptions.onConfirm = [this] { submit(); };
  dialogOptions.onCancel = [this] {
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop();
    }
  };
  m_dialog = new AppConfirmDialog(dialogOptions, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_dialog);

  // The signal reports only later changes, so the handler is also run once by hand to show the
  // state the session is already in. Both stay at the end because the handler uses the field, the
  // labels and m_dialog.
  connect(m_session, &BlocBase::stateChanged, this, &AdminExitPOSDialog::onSessionState);
  onSessionState();
}

AdminExitPOSDialog* AdminExitPOSDialog::open(AppContext& context, QWidget* from, std::function<void()> onExited) {
  auto* dialog = new AdminExitPOSDialog(context, std::move(onExited));
  pos_ui::openDialog(dialog, AppConfirmDialog::kMaxWidth, true, from, dialog->m_password);
  return dialog;
}

// Keeps m_error, the label's text and its visibility in step; nullopt empties and hides the label.
// A new failure is also announced to assistive technology. The sheet is laid out again because
// showing or hiding the label changes the height, and it is tested for null because the
// constructor can get here before the dialog is in a sheet.
void AdminExitPOSDialog::setError(std::optional<QString> error) {
  m_error = std::move(error);
  m_errorLabel->setText(m_error.value_or(QString()));
  m_errorLabel->setVisible(m_error.has_value());
  if (m_error) {
    m_errorLabel->setAccessibleName(*m_error);
    a11y::announce(m_errorLabel);
  }
  if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->relayout();
  }
}

void AdminExitPOSDialog::submit() {
  // A second submit while the session is exiting is dropped, so one attempt posts one event.
  if (!m_session || std::holds_alternative<PosSessionExiting>(m_session->state())) {
    return;
  }
  if (!m_password->validate()) {
    kit::focusFirstError(this);
    return;
  }
  m_session->add(ExitPosMode{m_password->text()});
}

void AdminExitPOSDialog::onSessionState() {
  if (!m_session || m_exited) {
    return;
  }
  // Held by value, so the pointers that get_if returns below stay valid even if the session moves
  // on meanwhile.
  const PosSessionState state = m_session->state();
  const bool exiting = std::holds_alternative<PosSessionExiting>(state);
  m_dialog->setLoading(exiting);
  // Disabling the field takes its focus away, so the focus is read before setEnabled. The
  // isEnabled test limits this to the first exiting state: a repeated one would find the field
  // already off and overwrite the flag with false.
  if (exiting && m_password->isEnabled()) {
    // The field is off while the check runs, and the keyboard with it: remember to give it back.
    QWidget* focused = QApplication::focusWidget();
    m_fieldHadKeyboard = focused && (focused == m_password || m_password->isAncestorOf(focused));
  }
  m_password->setEnabled(!exiting);
  // The account line is filled from StaffLoginRequired when it carries an email. Exiting and a
  // failed exit leave the line as it is, so it stays in view through an attempt; other states hide
  // it.
  if (const auto* required = std::get_if<StaffLoginRequired>(&state); required && required->adminEmail) {
    m_account->setText(QStringLiteral("Account: ") + *required->adminEmail);
    m_account->show();
  } else if (!std::holds_alternative<PosSessionExitFailed>(state) && !exiting) {
    m_account->hide();
  }
  if (const auto* failed = std::get_if<PosSessionExitFailed>(&state)) {
    setError(failed->error);
    // Works only because the field was enabled again above, as a disabled widget cannot take
    // focus. The exchange uses the flag up, so a later failure does not pull the focus back by
    // itself.
    if (std::exchange(m_fieldHadKeyboard, false)) {
      m_password->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
  } else if (std::holds_alternative<PosSessionNoSession>(state)) {
    // Set before the callback and the events below, so a state change they cause returns at the
    // top instead of leaving POS mode twice.
    m_exited = true;
    // Taken before the callback, which may close the dialog: the steps after it go through this
    // local and not through a member.
    AppContext& context = m_context;
    if (m_onExited) {
      m_onExited();
    }
    // The owner works again: the branches and the profile are read afresh, the dashboard opens.
    context.providers.read<BranchBloc>().add(FetchBranches{});
    context.providers.read<ProfileBloc>().add(FetchProfile{});
    context.router.go(QStringLiteral("/orders"));
  }
}

}  // namespace velto
