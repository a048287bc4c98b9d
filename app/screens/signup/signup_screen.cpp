/*
 * Collects a new account's details, checks them locally and hands them to the SignupBloc. submit()
 * lets each field show its own error first, then compares the two passwords, and only then adds
 * the event. The answer arrives in onState(): a success with an id opens the verification page
 * with that id, the address and the known times, while a failure becomes a snackbar. The button's
 * loading look follows the bloc's state, and the same state blocks a second submission.
 */
#include "screens/signup/signup_screen.h"

#include "blocs/signup_bloc/signup_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/router/route_state.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_snackbar.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/primary_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velto {

namespace {
std::optional<QString> emailMessage(const QString& text) {
  // Static, so the pattern is built once and reused for each check.
  static const QRegularExpression pattern(QStringLiteral(R"(^[\w\.\+-]+@([\w-]+\.)+[a-zA-Z]{2,}$)"));
  if (text.isEmpty()) {
    return SignupScreen::kEmailRequired;
  }
  if (!pattern.match(text).hasMatch()) {
    return SignupScreen::kEmailInvalid;
  }
  return std::nullopt;
}

std::optional<QString> passwordMessage(const QString& text) {
  if (text.isEmpty()) {
    return SignupScreen::kPasswordRequired;
  }
  // Five characters are refused, six are accepted; the length is the only strength rule checked
  // here.
  if (text.size() < 6) {
    return SignupScreen::kPasswordTooShort;
  }
  return std::nullopt;
}

// Builds a validator that knows only one rule, text that is not empty. The message is captured by
// value because the returned function outlives this call.
std::function<std::optional<QString>(const QString&)> requiredMessage(const QString& message) {
  return [message](const QString& text) -> std::optional<QString> {
    return text.isEmpty() ? std::optional<QString>(message) : std::nullopt;
  };
}
}  // namespace

SignupScreen::SignupScreen(AppContext& context, QWidget* parent)
    : AccountPage(QStringLiteral("signupScreen"), QString(), false, parent),
      m_context(context),
      m_bloc(context.providers.read<SignupBloc>()) {
  leaveBackTo(m_context, QString());

  addHeadline(QStringLiteral("Welcome"), AppTheme::primary);
  column()->addSpacing(6);
  addGreyLine(QStringLiteral("Please enter your details"));
  column()->addSpacing(28);

  // Creates a field, appends it to the column and adds the gap below it, so the order of the calls
  // sets the order on the page.
  const auto field = [this](const QString& name, const QString& label, const QString& hint, TextInputType keyboard,
                            bool hidden, std::function<std::optional<QString>(const QString&)> validator) {
    CustomTextFieldOptions options;
    options.label = label;
    options.hint = hint;
    options.keyboardType = keyboard;
    options.isPassword = hidden;
    options.validator = std::move(validator);
    auto* created = new CustomTextField(options, content());
    created->setObjectName(name);
    column()->addWidget(created);
    column()->addSpacing(14);
    return created;
  };
  m_firstName =
      field(QStringLiteral("signupFirstName"), QStringLiteral("First name *"), QStringLiteral("Enter your first name"),
            TextInputType::text, false, requiredMessage(kFirstNameRequired));
  setFirstField(m_firstName);
  m_lastName =
      field(QStringLiteral("signupLastName"), QStringLiteral("Last name *"), QStringLiteral("Enter your last name"),
            TextInputType::text, false, requiredMessage(kLastNameRequired));
  m_email = field(QStringLiteral("signupEmail"), QStringLiteral("Email *"), QStringLiteral("Enter your email"),
                  TextInputType::emailAddress, false, emailMessage);
  m_password = field(QStringLiteral("signupPassword"), QStringLiteral("Password *"),
                     QStringLiteral("Enter your password"), TextInputType::text, true, passwordMessage);
  // Only emptiness is tested by this field's validator; whether it equals the password is decided
  // in submit().
  m_confirm =
      field(QStringLiteral("signupConfirm"), QStringLiteral("Confirm password *"),
            QStringLiteral("Re-enter your password"), TextInputType::text, true, requiredMessage(kConfirmRequired));
  column()->addSpacing(10);

  m_signup = new PrimaryButton(QStringLiteral("Sign up"), content());
  m_signup->setObjectName(QStringLiteral("signupButton"));
  m_signup->setOnPressed([this] { submit(); });
  column()->addWidget(m_signup);
  column()->addSpacing(24);

  auto* loginRow = new QHBoxLayout;
  // No spacing is needed between text and link: the text ends with a blank that serves as the gap.
  loginRow->setSpacing(0);
  loginRow->addStretch();
  auto* loginText = new QLabel(QStringLiteral("Already have an account? "), content());
  AppTheme::setRole(loginText, QStringLiteral("captionMuted"));
  loginRow->addWidget(loginText);
  LinkButton::Style linkStyle;
  linkStyle.color = AppTheme::primary;
  m_login = new LinkButton(QStringLiteral("Log in"), linkStyle, content());
  m_login->setObjectName(QStringLiteral("signupLogin"));
  connect(m_login, &QAbstractButton::clicked, this, [this] { m_context.router.go(QStringLiteral("/login")); });
  loginRow->addWidget(m_login);
  loginRow->addStretch();
  column()->addLayout(loginRow);

  // Enter in the last field signs up; in the others it moves on.
  const QList<CustomTextField*> order{m_firstName, m_lastName, m_email, m_password, m_confirm};
  // Stops one short of the end because each field is linked to its successor: five fields give
  // four links, the last from password to confirmation.
  for (int i = 0; i + 1 < order.size(); ++i) {
    CustomTextField* next = order[i + 1];
    connect(order[i]->lineEdit(), &QLineEdit::returnPressed, this, [next] { next->lineEdit()->setFocus(); });
  }
  connect(m_confirm->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });

  connect(&m_bloc, &BlocBase::stateChanged, this, &SignupScreen::onState);
  // Covers a sign-up already running when the page is built, for which no further stateChanged may
  // come before the answer.
  m_signup->setLoading(std::holds_alternative<SignupLoading>(m_bloc.state()));
}

void SignupScreen::submit() {
  if (std::holds_alternative<SignupLoading>(m_bloc.state())) {
    return;
  }
  bool valid = true;
  // validate() stands left of && so that it runs for each field and all errors appear together.
  // With an empty first name, valid becomes false at once, yet the e-mail is still checked; in the
  // reverse order the fields after the first error would be skipped.
  for (CustomTextField* each : {m_firstName, m_lastName, m_email, m_password, m_confirm}) {
    valid = each->validate() && valid;
  }
  if (!valid) {
    kit::focusFirstError(this);
    return;
  }
  // Reached only when both passwords are filled in, so this message never competes with a
  // "required" error.
  if (m_password->text() != m_confirm->text()) {
    CustomSnackbar::show(&m_context.snackbarHost, kPasswordsDiffer, SnackbarType::error);
    return;
  }
  // Names and e-mail lose their outer blanks, but the passwords go out exactly as typed, since a
  // blank may be part of them.
  m_bloc.add(SignupButtonPressed{m_firstName->text().trimmed(), m_lastName->text().trimmed(), m_email->text().trimmed(),
                                 m_password->text(), m_confirm->text()});
}

void SignupScreen::onState() {
  const SignupState& state = m_bloc.state();
  m_signup->setLoading(std::holds_alternative<SignupLoading>(state));
  if (const auto* success = std::get_if<SignupSuccess>(&state)) {
    if (!success->authModel.id) {
      // Without the code's id there is nothing the verification page could check.
      CustomSnackbar::show(&m_context.snackbarHost, SignupBloc::kFallback, SnackbarType::error);
      return;
    }
    // The verification page reads "id" with requiredEntry<int>, so the value must be stored as an
    // int. The address is trimmed the same way as the one submitted.
    ArgumentMap extra{{QStringLiteral("id"), static_cast<int>(*success->authModel.id)},
                      {QStringLiteral("email"), m_email->text().trimmed()}};
    // Each time is passed on only if the answer has it; the page treats both keys as optional.
    if (success->authModel.expiresAt) {
      extra[QStringLiteral("expiresAt")] = *success->authModel.expiresAt;
    }
    if (success->authModel.resendAvailableAt) {
      extra[QStringLiteral("resendAvailableAt")] = *success->authModel.resendAvailableAt;
    }
    m_context.router.push(QStringLiteral("/email-verification"), std::move(extra));
  } else if (const auto* failure = std::get_if<SignupFailure>(&state)) {
    CustomSnackbar::show(&m_context.snackbarHost, failure->error, SnackbarType::error);
  }
}

void SignupScreen::showEvent(QShowEvent* event) {
  AccountPage::showEvent(event);
  // Decided at each showing and not in the constructor, because whether there is a page to go back
  // to depends on the router's stack at that moment.
  backButton()->setVisible(m_context.router.canPop());
}

}  // namespace velto
