/*
 * Confirms the signed-in owner's password through AuthBloc and calls onVerified when it is
 * accepted. submit validates the field, turns the busy state on and starts the verify coroutine,
 * which finds the email, awaits the check and either closes the sheet or shows the refusal. The
 * refusal is kept in m_error and reaches the screen through the field's own validator, so m_error
 * has to be set or cleared before validate is called. After the await, the guard decides whether
 * the dialog may still be touched.
 */
#include "screens/pos/admin_verify_password_dialog.h"
#include "widgets/kit_text.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/pos_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// A pale disc with a person icon, used as decoration above the title. The icon is centred by its
// numbers: 18 + 28 + 18 = 64, the fixed side of the widget.
class ShieldMark : public QWidget {
 public:
  explicit ShieldMark(QWidget* parent) : QWidget(parent) { setFixedSize(64, 64); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(AppTheme::primary, 0.1));
    painter.drawEllipse(rect());
    AppIcons::paint(painter, AppIcon::Person, QRectF(18, 18, 28, 28), AppTheme::primary);
  }
};

}  // namespace

AdminVerifyPasswordDialog::AdminVerifyPasswordDialog(AppContext& context, std::function<void()> onVerified,
                                                     QWidget* parent)
    : QWidget(parent), m_context(context), m_onVerified(std::move(onVerified)) {
  setObjectName(QStringLiteral("AdminVerifyPasswordDialog"));
  setMaximumWidth(400);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 28, 24, 24);
  column->setSpacing(10);
  column->addWidget(new ShieldMark(this), 0, Qt::AlignHCenter);
  QLabel* title = kit::text(kTitle, AppTheme::font(18, QFont::Bold), AppTheme::onSurface, this);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  QLabel* prompt = kit::text(kPrompt, AppTheme::font(14), AppTheme::mutedText, this, true);
  prompt->setAlignment(Qt::AlignHCenter);
  column->addWidget(prompt);

  m_account = kit::text(QString(), AppTheme::font(13, QFont::DemiBold), AppTheme::onSurface, this);
  m_account->setObjectName(QStringLiteral("verify_account"));
  m_account->setAlignment(Qt::AlignHCenter);
  m_account->hide();
  // The account line is optional: it stays hidden unless a ProfileBloc is provided, its profile is
  // loaded and the email is not empty. The email is masked before it is shown.
  if (m_context.providers.contains<ProfileBloc>()) {
    if (const auto* loaded = std::get_if<ProfileLoaded>(&m_context.providers.read<ProfileBloc>().state());
        loaded && !loaded->user.email.isEmpty()) {
      m_account->setText(QStringLiteral("Account: ") + PosSessionBloc::maskEmail(loaded->user.email));
      m_account->show();
    }
  }
  column->addWidget(m_account);

  m_password = pos_ui::adminPasswordField(
      [this](const QString& text) -> std::optional<QString> {
        // A refusal from the last check comes before the ordinary password rule, so the field
        // shows it like any other validation error.
        if (m_error) {
          return m_error;
        }
        return pos_ui::requirePassword(text);
      },
      [this] {
        // Drops the refusal and validates again, which replaces its message with the result of the
        // ordinary rule. Without a refusal nothing is validated here.
        if (m_error) {
          m_error.reset();
          m_password->validate();
        }
      },
      [this] { submit(); }, this);
  m_password->setObjectName(QStringLiteral("verify_password"));
  column->addSpacing(6);
  column->addWidget(m_password);
  column->addSpacing(12);

  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("verify_cancel"));
  cancel->setFixedHeight(44);
  cancel->setCursor(Qt::PointingHandCursor);
  cancel->setFont(AppTheme::font(14, QFont::DemiBold));
  cancel->setStyleSheet(AppTheme::themed(
      QStringLiteral("QPushButton { background: white; color: %onSurface%; border: 1px solid %inputBorder%;"
                     " border-radius: 10px; padding: 0 12px; }"
                     "QPushButton:focus { border: 2px solid %primary%; }")));
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      // Popped without a result, unlike the pop(true) after a successful check.
      sheet->pop();
    }
  });
  m_cancel = cancel;
  row->addWidget(cancel, 1);
  PrimaryButton::Options verifyOptions;
  verifyOptions.height = 44;
  verifyOptions.onPressed = [this] { submit(); };
  m_verify = new PrimaryButton(QStringLiteral("Verify"), verifyOptions, this);
  m_verify->setObjectName(QStringLiteral("verify_button"));
  row->addWidget(m_verify, 1);
  column->addLayout(row);
}

AdminVerifyPasswordDialog* AdminVerifyPasswordDialog::open(AppContext& context, QWidget* from,
                                                           std::function<void()> onVerified) {
  auto* dialog = new AdminVerifyPasswordDialog(context, std::move(onVerified));
  pos_ui::openDialog(dialog, 400, false, from, dialog->m_password);
  return dialog;
}

// m_loading is what submit tests, since a submit can also come from the password field and not
// just from the button. Cancel is off meanwhile, so the dialog is not cancelled in the middle of a
// check.
void AdminVerifyPasswordDialog::setLoading(bool loading) {
  m_loading = loading;
  m_verify->setLoading(loading);
  m_cancel->setEnabled(!loading);
}

void AdminVerifyPasswordDialog::submit() {
  if (m_loading) {
    return;
  }
  // Must come before validate: the validator returns m_error first, so a refusal left over from
  // the last attempt would block every retry.
  m_error.reset();
  if (!m_password->validate()) {
    kit::focusFirstError(this);
    return;
  }
  setLoading(true);
  detach(verify(m_password->text()), QStringLiteral("AdminVerifyPasswordDialog.verify"));
}

// Takes the password by value, so the coroutine owns its text across the suspension. The result is
// handled here, as submit does not wait for it.
QCoro::Task<> AdminVerifyPasswordDialog::verify(QString password) {
  // Taken before the first suspension, so it can tell afterwards whether the dialog still exists.
  const AwaitGuard guard = m_awaits.guard();
  std::optional<QString> email;
  Providers& providers = m_context.providers;
  // A loaded profile decides the email, even when that email is empty; the signed-in user is
  // looked at only when no profile is loaded. With no email or an empty one AuthBloc is not asked,
  // verified stays false and the attempt ends as a refusal.
  if (const auto* loaded = std::get_if<ProfileLoaded>(&providers.read<ProfileBloc>().state())) {
    email = loaded->user.email;
  } else if (const auto* authenticated = std::get_if<AuthenticationAuthenticated>(&providers.read<AuthBloc>().state());
             authenticated && authenticated->authData.user) {
    email = authenticated->authData.user->email;
  }
  bool verified = false;
  if (email && !email->isEmpty()) {
    QCoro::Task<bool> check = providers.read<AuthBloc>().verifyPassword(*email, std::move(password));
    verified = co_await std::move(check);
  }
  // Comes before any member is used again, because the dialog may have been destroyed during the
  // await.
  if (!guard) {
    co_return;
  }
  setLoading(false);
  if (verified) {
    // Copied to a local because the sheet is popped first and the dialog, with m_onVerified, may
    // go with it. Popping first also means the callback runs when this sheet has already been told
    // to close, so it can open something of its own.
    std::function<void()> onVerified = m_onVerified;
    if (ModalSheet* sheet = ModalSheet::of(this)) {
      sheet->pop(true);
    }
    if (onVerified) {
      onVerified();
    }
    co_return;
  }
  // Stored first, then validated: the validator picks m_error up and the field shows it. The busy
  // state is already off, so the owner can try again at once.
  m_error = kFailed;
  m_password->validate();
  // The keyboard goes back to the field, which reads the refusal with its name.
  kit::focusFirstError(this);
}

}  // namespace velto
