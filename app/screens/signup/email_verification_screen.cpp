#include "screens/signup/email_verification_screen.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/reset_password_bloc/account_form.h"
#include "blocs/signup_bloc/signup_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/themes/app_theme.h"
#include "core/utils/otp_countdown.h"
#include "widgets/custom_snackbar.h"
#include "widgets/icon_button.h"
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
    : AccountPage(QStringLiteral("emailVerificationScreen"), QStringLiteral("Email verification"), true, parent),
      m_context(context),
      m_bloc(context.providers.read<SignupBloc>()),
      m_authBloc(context.providers.read<AuthBloc>()),
      m_currentId(requiredEntry<int>(extra, QStringLiteral("id"))),
      m_codeForm(new AccountForm(this)),
      m_timer(new OtpCountdown({std::chrono::seconds(300), std::chrono::seconds(60), std::chrono::seconds(300),
                                /*computeAtStart=*/true, /*stopWhenDone=*/false},
                               this)) {
  const QString email = requiredEntry<QString>(extra, QStringLiteral("email"));
  m_codeForm->addControl(kOtp, {AccountRules::required(), AccountRules::minLength(6), AccountRules::number()});
  connect(this, &AccountPage::backPressed, this, [this] {
    if (m_context.router.canPop()) {
      m_context.router.pop();
    } else {
      m_context.router.go(QStringLiteral("/signup"));
    }
  });

  addHeadline(QStringLiteral("Verification"), AppTheme::onSurface)->setAlignment(Qt::AlignHCenter);
  column()->addSpacing(12);
  addGreyLine(QStringLiteral("We have sent a verification code to your"), Qt::AlignHCenter);
  auto* emailLabel = new QLabel(email, content());
  emailLabel->setObjectName(QStringLiteral("verificationEmail"));
  emailLabel->setFont(AppTheme::font(15, QFont::Bold));
  emailLabel->setAlignment(Qt::AlignHCenter);
  emailLabel->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  column()->addWidget(emailLabel);
  column()->addSpacing(28);

  TextFieldBase::Setup setup;
  setup.label = QStringLiteral("Enter OTP");
  setup.hint = QStringLiteral("Enter code");
  setup.keyboardType = TextInputType::number;
  const CodeEntry entry = addCodeEntry(m_codeForm->control(kOtp), setup, QStringLiteral("Verify Account"));
  m_codeField = entry.field;
  m_codeField->setObjectName(QStringLiteral("verificationCode"));
  m_countdown = entry.countdown;
  m_countdown->setObjectName(QStringLiteral("verificationCountdown"));
  m_resend = entry.resend;
  connect(m_resend, &QAbstractButton::clicked, this, &EmailVerificationScreen::resend);
  m_verify = entry.verify;
  m_verify->setObjectName(QStringLiteral("verifyAccount"));
  m_verify->setOnPressed([this] { verify(); });

  connect(m_codeField->lineEdit(), &QLineEdit::returnPressed, this, &EmailVerificationScreen::verify);
  connect(m_timer, &OtpCountdown::changed, this, &EmailVerificationScreen::refreshCountdown);
  connect(&m_bloc, &BlocBase::stateChanged, this, &EmailVerificationScreen::onState);
  m_timer->start(optionalEntry<QString>(extra, QStringLiteral("expiresAt")).value_or(QString()),
                 optionalEntry<QString>(extra, QStringLiteral("resendAvailableAt")).value_or(QString()));
  refreshCountdown();
  m_verify->setLoading(std::holds_alternative<SignupLoading>(m_bloc.state()));
}

EmailVerificationScreen::~EmailVerificationScreen() { m_timer->stop(); }

void EmailVerificationScreen::refreshCountdown() {
  if (m_timer->remaining().count() <= 0) {
    m_countdown->setText(QStringLiteral("<span style=\"color:%1\">%2</span>").arg(AppTheme::error.name(), kExpired));
    m_countdown->setAccessibleName(kExpired);
  } else {
    showTimeLeft(m_countdown, OtpCountdown::formatDuration(m_timer->remaining()));
  }
  m_resend->setEnabled(m_timer->canResend());
}

void EmailVerificationScreen::verify() {
  if (std::holds_alternative<SignupLoading>(m_bloc.state())) {
    return;
  }
  if (!m_codeForm->valid()) {
    m_codeForm->markAllAsTouched();
    return;
  }
  // An expired code is still sent: the server decides.
  m_bloc.add(VerifyEmailPressed{m_currentId, m_codeForm->value(kOtp)});
}

void EmailVerificationScreen::resend() {
  if (!m_timer->canResend()) {
    return;
  }
  m_bloc.add(ResendVerificationPressed{m_currentId});
}

void EmailVerificationScreen::onState() {
  const SignupState& state = m_bloc.state();
  m_verify->setLoading(std::holds_alternative<SignupLoading>(state));
  if (const auto* verified = std::get_if<VerificationSuccess>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, verified->message, SnackbarType::success);
    m_authBloc.add(UserLoggedIn{verified->authModel});
    m_context.router.go(QStringLiteral("/orders"));
  } else if (const auto* resent = std::get_if<SignupResendSuccess>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, kCodeSent, SnackbarType::success);
    m_currentId = resent->id;
    m_timer->start(resent->expiresAt, resent->resendAvailableAt);
    refreshCountdown();
  } else if (const auto* failure = std::get_if<SignupFailure>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, failure->error, SnackbarType::error);
  }
}

void EmailVerificationScreen::showEvent(QShowEvent* event) {
  AccountPage::showEvent(event);
  if (QWidget* focused = QApplication::focusWidget(); !focused || !isAncestorOf(focused)) {
    m_codeField->lineEdit()->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace velto
