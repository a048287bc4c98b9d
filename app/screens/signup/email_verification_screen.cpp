/*
 * Checks the code mailed for a new account and signs the owner in once it is accepted. verify()
 * and resend() only add events to the application's SignupBloc; the outcome comes back through
 * stateChanged to onState(), which shows a message, restarts the countdown or moves on to
 * "/orders". The id both events carry starts as the route's "id" and is replaced after a
 * successful resend.
 */
#include "screens/signup/email_verification_screen.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/reset_password_bloc/account_form.h"
#include "blocs/signup_bloc/signup_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/otp_countdown.h"
#include "themes/app_theme.h"
#include "widgets/custom_snackbar.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/primary_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velto {

namespace {
const QString kOtp = QStringLiteral("otp");
}

EmailVerificationScreen::EmailVerificationScreen(AppContext& context, const ArgumentMap& extra, QWidget* parent)
    : CodePage(QStringLiteral("emailVerificationScreen"), QStringLiteral("Email verification"), true,
               {std::chrono::seconds(300), std::chrono::seconds(60), std::chrono::seconds(300),
                /*computeAtStart=*/true, /*stopWhenDone=*/false},
               parent),
      m_context(context),
      m_bloc(context.providers.read<SignupBloc>()),
      m_authBloc(context.providers.read<AuthBloc>()),
      m_currentId(requiredEntry<int>(extra, QStringLiteral("id"))),
      m_codeForm(new AccountForm(this)) {
  const QString email = requiredEntry<QString>(extra, QStringLiteral("email"));
  // The code must be filled in, numeric and at least six long: "12345" is stopped in verify(),
  // "123456" goes on to the bloc.
  m_codeForm->addControl(kOtp, {AccountRules::required(), AccountRules::minLength(6), AccountRules::number()});
  leaveBackTo(m_context, QStringLiteral("/signup"));

  addHeadline(QStringLiteral("Verification"), AppTheme::onSurface)->setAlignment(Qt::AlignHCenter);
  column()->addSpacing(12);
  addGreyLine(QStringLiteral("We have sent a verification code to your"), Qt::AlignHCenter);
  addEmailLine(email, QStringLiteral("verificationEmail"));

  TextFieldBase::Setup setup;
  setup.label = QStringLiteral("Enter OTP");
  setup.hint = QStringLiteral("Enter code");
  setup.keyboardType = TextInputType::number;
  addCode(
      m_codeForm->control(kOtp), setup, QStringLiteral("Verify Account"),
      {QStringLiteral("verificationCode"), QStringLiteral("verificationCountdown"), QStringLiteral("verifyAccount")},
      extra);
  connect(&m_bloc, &BlocBase::stateChanged, this, &EmailVerificationScreen::onState);
  // stateChanged reports only later changes, so a request already running when the page opens has
  // to be read from the state here.
  verifyButton()->setLoading(std::holds_alternative<SignupLoading>(m_bloc.state()));
}

void EmailVerificationScreen::refreshCountdown() {
  // At zero or below the message replaces the time, while the resend button still follows
  // canResend(); with one second left the base class draws the label.
  if (countdown().remaining().count() <= 0) {
    countdownLabel()->setText(
        QStringLiteral("<span style=\"color:%1\">%2</span>").arg(AppTheme::error.name(), kExpired));
    // The label's text is HTML in this branch, so the plain words are given separately as the
    // accessible name.
    countdownLabel()->setAccessibleName(kExpired);
    resendButton()->setEnabled(countdown().canResend());
  } else {
    CodePage::refreshCountdown();
  }
}

void EmailVerificationScreen::verify() {
  // A second press or Enter during a request must not send the code twice.
  if (std::holds_alternative<SignupLoading>(m_bloc.state())) {
    return;
  }
  if (!m_codeForm->valid()) {
    m_codeForm->markAllAsTouched();
    kit::focusFirstError(this);
    return;
  }
  // An expired code is still sent: the server decides.
  m_bloc.add(VerifyEmailPressed{m_currentId, m_codeForm->value(kOtp)});
}

void EmailVerificationScreen::resend() {
  if (!countdown().canResend()) {
    return;
  }
  m_bloc.add(ResendVerificationPressed{m_currentId});
}

void EmailVerificationScreen::onState() {
  const SignupState& state = m_bloc.state();
  verifyButton()->setLoading(std::holds_alternative<SignupLoading>(state));
  if (const auto* verified = std::get_if<VerificationSuccess>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, verified->message, SnackbarType::success);
    // The login event is added before the route changes, so the auth bloc has it by the time
    // "/orders" is requested.
    m_authBloc.add(UserLoggedIn{verified->authModel});
    m_context.router.go(QStringLiteral("/orders"));
  } else if (const auto* resent = std::get_if<SignupResendSuccess>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, kCodeSent, SnackbarType::success);
    // verify() and resend() use this id from now on; with the old one, the new code would go out
    // under the earlier request's id.
    m_currentId = resent->id;
    countdown().start(resent->expiresAt, resent->resendAvailableAt);
    refreshCountdown();
  } else if (const auto* failure = std::get_if<SignupFailure>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, failure->error, SnackbarType::error);
  }
}

}  // namespace velto
