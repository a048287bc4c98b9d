/*
 * Runs a password reset in three pages: e-mail, code, new password. They share one
 * ResetPasswordBloc, which also holds the forms behind their fields, so typed values are read from
 * the bloc and not from the widgets. Each submit or verify drops repeated presses while loading,
 * validates, then adds an event; each onState() turns the resulting state into navigation or a
 * message. The e-mail page can still be alive under the code page and hear the same states, so it
 * checks the route before it navigates. Destroying the last page without success adds LeaveReset.
 */
#include "screens/signup/reset_password_screens.h"

#include "blocs/reset_password_bloc/reset_password_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/otp_countdown.h"
#include "themes/app_theme.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/primary_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velto {

namespace {
const QString kResetPasswordTitle = QStringLiteral("Reset Password");

// Does nothing for a state other than ResetPasswordError, so the pages can call it as their last
// branch without first sorting out loading or idle states.
void showResetPasswordError(AppContext& context, const ResetPasswordState& state) {
  if (const auto* error = std::get_if<ResetPasswordError>(&state)) {
    CustomSnackbar::show(&context.snackbarHost, error->message, SnackbarType::error);
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// E-mail page

ResetPasswordScreen::ResetPasswordScreen(AppContext& context, QWidget* parent)
    : AccountPage(QStringLiteral("resetPasswordScreen"), kResetPasswordTitle, false, parent),
      m_context(context),
      m_bloc(context.providers.read<ResetPasswordBloc>()) {
  leaveBackTo(m_context, QStringLiteral("/login"));
  TextFieldBase::Setup setup;
  setup.label = QStringLiteral("Email");
  setup.hint = QStringLiteral("Enter your email");
  setup.keyboardType = TextInputType::emailAddress;
  // The field edits the control inside the bloc's e-mail form. That is why onState() can read the
  // address back from the form when it opens the code page.
  m_email = new AccountFormField(m_bloc.emailForm().control(ResetPasswordBloc::kEmail), setup, content());
  m_email->setObjectName(QStringLiteral("resetEmail"));
  setFirstField(m_email);
  column()->addWidget(m_email);
  column()->addSpacing(24);
  m_continue = new PrimaryButton(QStringLiteral("Continue"), content());
  m_continue->setObjectName(QStringLiteral("resetContinue"));
  m_continue->setOnPressed([this] { submit(); });
  column()->addWidget(m_continue);

  connect(m_email->lineEdit(), &QLineEdit::returnPressed, this, &ResetPasswordScreen::submit);
  connect(&m_bloc, &BlocBase::stateChanged, this, &ResetPasswordScreen::onState);
  // A request may already be running when the page is built; no stateChanged would announce it, so
  // the button takes its first look from the current state.
  m_continue->setLoading(std::holds_alternative<ResetPasswordLoading>(m_bloc.state()));
}

// Compares the router's location with this page's own route. Without this test a resend on the
// code page, which also ends in OTPSent, would make this page push a second code page.
bool ResetPasswordScreen::isTopmost() const { return m_context.router.location() == QStringLiteral("/reset-password"); }

void ResetPasswordScreen::submit() {
  if (std::holds_alternative<ResetPasswordLoading>(m_bloc.state())) {
    return;
  }
  AccountForm& form = m_bloc.emailForm();
  if (!form.valid()) {
    // A field the user never entered is marked too, so that pressing Continue on an untouched form
    // counts as having visited it.
    form.markAllAsTouched();
    kit::focusFirstError(this);
    return;
  }
  m_bloc.add(SubmitEmail{form.value(ResetPasswordBloc::kEmail)});
}

void ResetPasswordScreen::onState() {
  const ResetPasswordState& state = m_bloc.state();
  m_continue->setLoading(std::holds_alternative<ResetPasswordLoading>(state));
  if (const auto* sent = std::get_if<OTPSent>(&state)) {
    // After a resend or a wrong code the code page is on top and handles the renewed state.
    if (!isTopmost()) {
      return;
    }
    // The id is stored as an int because the code page reads it with requiredEntry<int>; both "id"
    // and "email" are required there.
    ArgumentMap extra{{QStringLiteral("id"), static_cast<int>(sent->id)},
                      {QStringLiteral("email"), m_bloc.emailForm().value(ResetPasswordBloc::kEmail)}};
    // The two times are optional in the answer. A key is added only when its value exists, so a
    // missing time stays missing in the map instead of becoming an empty entry.
    if (sent->authData.expiresAt) {
      extra[QStringLiteral("expiresAt")] = *sent->authData.expiresAt;
    }
    if (sent->authData.resendAvailableAt) {
      extra[QStringLiteral("resendAvailableAt")] = *sent->authData.resendAvailableAt;
    }
    m_context.router.push(QStringLiteral("/reset-password-verify"), std::move(extra));
  } else if (std::holds_alternative<OTPSuccess>(state)) {
    // The code page, when on top, moves on itself; one new-password page is built either way.
    if (isTopmost()) {
      m_context.router.go(QStringLiteral("/enter-new-password"));
    }
  } else {
    showResetPasswordError(m_context, state);
  }
}

// ---------------------------------------------------------------------------------------------
// Code page

ResetPasswordVerifyScreen::ResetPasswordVerifyScreen(AppContext& context, const ArgumentMap& extra, QWidget* parent)
    : CodePage(QStringLiteral("resetPasswordVerifyScreen"), kResetPasswordTitle, false,
               {std::chrono::seconds(180), std::chrono::seconds(60), std::chrono::seconds(180),
                /*computeAtStart=*/false, /*stopWhenDone=*/true},
               parent),
      m_context(context),
      m_bloc(context.providers.read<ResetPasswordBloc>()),
      m_routeId(requiredEntry<int>(extra, QStringLiteral("id"))) {
  const QString email = requiredEntry<QString>(extra, QStringLiteral("email"));
  leaveBackTo(m_context, QStringLiteral("/reset-password"));

  addGreyLine(QStringLiteral("We have sent the verification code to your Email address"), Qt::AlignHCenter);
  addEmailLine(email, QStringLiteral("resetVerifyEmail"));

  TextFieldBase::Setup setup;
  setup.hint = QStringLiteral("Enter code");
  setup.keyboardType = TextInputType::number;
  addCode(m_bloc.otpForm().control(ResetPasswordBloc::kOtp), setup, QStringLiteral("Verify OTP"),
          {QStringLiteral("resetCode"), QStringLiteral("resetCountdown"), QStringLiteral("resetVerify")}, extra);
  // This field is set up without a label, unlike the one on the sign-up verification page, so its
  // accessible name is given by hand.
  codeField()->lineEdit()->setAccessibleName(QStringLiteral("Verification code"));
  connect(&m_bloc, &BlocBase::stateChanged, this, &ResetPasswordVerifyScreen::onState);
  verifyButton()->setLoading(std::holds_alternative<ResetPasswordLoading>(m_bloc.state()));
}

void ResetPasswordVerifyScreen::verify() {
  if (std::holds_alternative<ResetPasswordLoading>(m_bloc.state())) {
    return;
  }
  AccountForm& form = m_bloc.otpForm();
  if (!form.valid()) {
    form.markAllAsTouched();
    kit::focusFirstError(this);
    return;
  }
  bool ok = false;
  // SubmitOTP takes a number, so the text is converted first. The form's rules alone do not bound
  // the value: 9223372036854775807 still converts, one more sets ok to false and nothing is sent.
  const qint64 code = form.value(ResetPasswordBloc::kOtp).toLongLong(&ok, 10);
  if (!ok) {
    return;  // digits beyond what an integer holds are not sent
  }
  m_bloc.add(SubmitOTP{code});
}

void ResetPasswordVerifyScreen::resend() {
  if (!countdown().canResend()) {
    return;
  }
  // While the state is OTPSent its id is the latest one. In other states, such as an error, there
  // is no such id to read, and the id the page was opened with is used.
  const auto* sent = std::get_if<OTPSent>(&m_bloc.state());
  m_bloc.add(ResendOTP{sent ? sent->id : m_routeId});
}

void ResetPasswordVerifyScreen::onState() {
  const ResetPasswordState& state = m_bloc.state();
  verifyButton()->setLoading(std::holds_alternative<ResetPasswordLoading>(state));
  // The e-mail page ignores this state while the code page is on top, so the move to the
  // new-password page is made once.
  if (std::holds_alternative<OTPSuccess>(state)) {
    m_context.router.go(QStringLiteral("/enter-new-password"));
  } else if (std::holds_alternative<ResetResendSuccess>(state)) {
    // Only the message is shown here; the countdown is restarted by OTPSent, the state that
    // carries the new times.
    CustomSnackbar::show(&m_context.snackbarHost, kResent, SnackbarType::success);
  } else if (const auto* sent = std::get_if<OTPSent>(&state)) {
    countdown().start(sent->authData.expiresAt.value_or(QString()),
                      sent->authData.resendAvailableAt.value_or(QString()));
  } else {
    showResetPasswordError(m_context, state);
  }
}

// ---------------------------------------------------------------------------------------------
// New-password page

EnterNewPasswordScreen::EnterNewPasswordScreen(AppContext& context, QWidget* parent)
    : AccountPage(QStringLiteral("enterNewPasswordScreen"), QStringLiteral("Set New Password"), false, parent),
      m_context(context),
      m_bloc(context.providers.read<ResetPasswordBloc>()) {
  // Back leads to "/login" and not to the code page. If this destroys the page before a success,
  // the destructor adds LeaveReset.
  connect(this, &AccountPage::backPressed, this, [this] { m_context.router.go(QStringLiteral("/login")); });

  addGreyLine(QStringLiteral("Create a new secure password for your account"));
  column()->addSpacing(24);

  // Builds one hidden-text field bound to a control of the bloc's password form and appends it
  // with its gap, so the order of the calls is the order on the page.
  const auto passwordField = [this](const QString& name, const QString& control, const QString& label,
                                    const QString& hint) {
    TextFieldBase::Setup setup;
    setup.label = label;
    setup.hint = hint;
    setup.isPassword = true;
    setup.prefix = lockIcon(nullptr);
    auto* field = new AccountFormField(m_bloc.passwordForm().control(control), setup, content());
    field->setObjectName(name);
    column()->addWidget(field);
    column()->addSpacing(14);
    return field;
  };
  m_newPassword = passwordField(QStringLiteral("newPassword"), ResetPasswordBloc::kNewPassword,
                                QStringLiteral("New Password"), QStringLiteral("Enter new password"));
  m_confirm = passwordField(QStringLiteral("confirmPassword"), ResetPasswordBloc::kConfirmPassword,
                            QStringLiteral("Confirm Password"), QStringLiteral("Confirm new password"));
  setFirstField(m_newPassword);
  column()->addSpacing(10);
  m_reset = new PrimaryButton(QStringLiteral("Reset Password"), content());
  m_reset->setObjectName(QStringLiteral("resetPasswordButton"));
  m_reset->setOnPressed([this] { submit(); });
  column()->addWidget(m_reset);

  // Enter in the first field moves to the second instead of submitting. With the Tab focus reason
  // QLineEdit also selects its text, so typing replaces an earlier confirmation.
  connect(m_newPassword->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { m_confirm->lineEdit()->setFocus(Qt::TabFocusReason); });
  connect(m_confirm->lineEdit(), &QLineEdit::returnPressed, this, &EnterNewPasswordScreen::submit);
  connect(&m_bloc, &BlocBase::stateChanged, this, &EnterNewPasswordScreen::onState);
  m_reset->setLoading(std::holds_alternative<ResetPasswordLoading>(m_bloc.state()));
}

EnterNewPasswordScreen::~EnterNewPasswordScreen() {
  // After PasswordSuccess the reset is complete and no event is needed; in any other state,
  // loading and errors included, LeaveReset is added. The bloc is used here, so it must outlive
  // the page.
  if (!std::holds_alternative<PasswordSuccess>(m_bloc.state())) {
    m_bloc.add(LeaveReset{});
  }
}

void EnterNewPasswordScreen::submit() {
  if (std::holds_alternative<ResetPasswordLoading>(m_bloc.state())) {
    return;
  }
  AccountForm& form = m_bloc.passwordForm();
  if (!form.valid()) {
    form.markAllAsTouched();
    kit::focusFirstError(this);
    return;
  }
  // Both entries are sent, so the event carries the confirmation as well as the new password.
  m_bloc.add(
      SubmitNewPassword{form.value(ResetPasswordBloc::kNewPassword), form.value(ResetPasswordBloc::kConfirmPassword)});
}

void EnterNewPasswordScreen::onState() {
  const ResetPasswordState& state = m_bloc.state();
  m_reset->setLoading(std::holds_alternative<ResetPasswordLoading>(state));
  if (std::holds_alternative<PasswordSuccess>(state)) {
    // The state is still PasswordSuccess when this navigation destroys the page, which keeps the
    // destructor from adding LeaveReset.
    m_context.router.go(QStringLiteral("/login"));
  } else {
    showResetPasswordError(m_context, state);
  }
}

}  // namespace velto
