/*
 * Builds the sign-in page and drives it from the states of a LoginBloc that the screen owns. The
 * button, or Return in the password field, runs submit(), which validates both fields, shows or
 * clears their messages and then adds LoginButtonPressed to the bloc. The answer comes back
 * through stateChanged: onLoginState() updates the button's loading look, then either passes the
 * result to the AuthBloc and goes to the orders page, or shows the error in a snackbar. The
 * navigation callbacks may be empty, so they are tested before a call.
 */
#include "screens/login/login_screen.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/login_bloc/login_bloc.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace velto {

namespace {
constexpr int kMaxContentWidth = 450;

// Mixes two kinds of placeholder: AppTheme::themed() resolves the %name% colours, then the caller
// fills %1 (border width) and %2 (radius) with arg(). With a normal border of 1, the focus padding
// balances exactly: 1 + 14 = 2 + 13 at the sides, 1 + 1 = 2 + 0 above and below. The invalid rule
// weighs as much as the focus rule and stands later, so a focused field with an error keeps the
// error colour.
QString fieldStyle() {
  return QStringLiteral(
      "QLineEdit { border: %1px solid %inputBorder%; border-radius: %2px; padding: 1px 14px; background: %surface%;"
      " color: %onSurface%; font-size: 14px; min-height: 46px; }"
      // The keyboard's field shows a ring twice as thick (the padding keeps the text still).
      "QLineEdit:focus { border: 2px solid %primary%; padding: 0 13px; }"
      "QLineEdit[invalid=\"true\"] { border-color: %error%; }");
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(AppTheme::labelLarge());
  return label;
}

// Starts hidden; a hidden label takes no room in the column until showFieldError() has a message
// for it.
QLabel* errorLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(AppTheme::bodySmall());
  label->setStyleSheet(AppTheme::themed(QStringLiteral("color: %error%;")));
  label->setVisible(false);
  return label;
}

// Puts a field into its error state, or takes it out again when the message is empty. Label,
// accessibility data and border change together, so call this for valid fields too, or an old
// message stays.
void showFieldError(QLineEdit* field, QLabel* label, const QString& message) {
  label->setText(message);
  kit::markFieldError(field, message.isEmpty() ? std::nullopt : std::optional<QString>(message));
  // Comes after markFieldError(), so a field without an error ends up described as required.
  if (message.isEmpty()) {
    field->setAccessibleDescription(QStringLiteral("required"));
  }
  label->setVisible(!message.isEmpty());
  field->setProperty("invalid", !message.isEmpty());
  // Qt does not re-evaluate a property selector such as [invalid="true"] when a dynamic property
  // changes; polishing the field again applies the new border.
  field->style()->unpolish(field);
  field->style()->polish(field);
}

LinkButton* linkButton(const QString& text, QWidget* parent) {
  LinkButton::Style style;
  style.color = AppTheme::primary;
  style.pixelSize = 14;
  return new LinkButton(text, style, parent);
}

// The ring that shows which of the page's small tool buttons has the keyboard focus.
QString toolFocusStyle() { return QStringLiteral("QToolButton:focus { border: 2px solid %primary%; }"); }
}  // namespace

// Both repository and AuthBloc are taken by reference, and m_authBloc is kept, so the AuthBloc
// must outlive the screen. The signals are connected at the end, once the widgets their handlers
// use exist.
LoginScreen::LoginScreen(AuthRepo& authRepo, AuthBloc& authBloc, LoginNavigation navigation, QWidget* snackbarHost,
                         QWidget* parent)
    : QWidget(parent),
      m_authBloc(authBloc),
      m_navigation(std::move(navigation)),
      m_snackbarHost(snackbarHost),
      m_loginBloc(std::make_unique<LoginBloc>(authRepo)) {
  setObjectName(QStringLiteral("loginScreen"));
  // A QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(this, QStringLiteral("page"));

  auto* outer = kit::flushColumn(this);

  // App bar without a title; the back control only when there is a page to go back to.
  m_back = new QToolButton();
  m_back->setObjectName(QStringLiteral("loginBack"));
  m_back->setIcon(AppIcons::icon(AppIcon::ArrowBack, AppTheme::onSurface, 20));
  m_back->setIconSize(QSize(20, 20));
  m_back->setAutoRaise(true);
  m_back->setFixedSize(40, 40);
  // The two strings are joined before themed() runs, so the %primary% in the focus ring is
  // resolved as well.
  m_back->setStyleSheet(
      AppTheme::themed(QStringLiteral("QToolButton { font-size: 20px; border: none; border-radius: 20px; }"
                                      "QToolButton:hover { background: %lightGreyFill%; }") +
                       toolFocusStyle()));
  m_back->setAccessibleName(kBack);
  m_back->setToolTip(kBack);
  // Reachable with Tab, but a mouse click does not pull the keyboard focus out of the field being
  // edited.
  m_back->setFocusPolicy(Qt::TabFocus);
  a11y::activateOnEnter(m_back);
  kit::TitleBarLook look;
  look.height = 56;
  look.margins = QMargins(8, 0, 8, 0);
  look.spacing = -1;
  look.titled = false;
  outer->addWidget(kit::titleBar(
                       QString(), look, m_back,
                       [this] {
                         // Calling an empty std::function throws, hence the test.
                         if (m_navigation.pop) {
                           m_navigation.pop();
                         }
                       },
                       this)
                       .widget);

  auto* scroll = framelessScrollArea(this);
  outer->addWidget(scroll, 1);

  auto* page = new QWidget(scroll);
  page->setObjectName(QStringLiteral("loginPage"));
  AppTheme::setRole(page, QStringLiteral("page"));
  scroll->setWidget(page);
  auto* pageLayout = new QHBoxLayout(page);
  pageLayout->setContentsMargins(24, 24, 24, 24);

  auto* content = new QWidget(page);
  content->setMaximumWidth(kMaxContentWidth);
  content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The stretches have factor 0 and the content factor 1, so the content grows first, up to its
  // maximum, and the sides share the rest. On a page 1000 wide, 952 remain inside the margins: 450
  // for the content and 251 on each side.
  pageLayout->addStretch();
  pageLayout->addWidget(content, 1, Qt::AlignVCenter);
  pageLayout->addStretch();

  auto* form = kit::flushColumn(content);

  auto* heading = new QLabel(QStringLiteral("Welcome"), content);
  heading->setObjectName(QStringLiteral("loginHeading"));
  heading->setFont(AppTheme::font(32, QFont::Bold));
  form->addWidget(heading);
  form->addSpacing(6);

  auto* subheading = new QLabel(QStringLiteral("Please enter your details"), content);
  subheading->setFont(AppTheme::font(15));
  AppTheme::setRole(subheading, QStringLiteral("captionMuted"));
  form->addWidget(subheading);
  form->addSpacing(32);

  QLabel* emailLabel = fieldLabel(QStringLiteral("Email *"), content);
  form->addWidget(emailLabel);
  form->addSpacing(8);
  m_email = new QLineEdit(content);
  m_email->setObjectName(QStringLiteral("loginEmail"));
  m_email->setPlaceholderText(QStringLiteral("Enter your email"));
  m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  // themed() runs before arg(), on the text that still has its %1 and %2.
  m_email->setStyleSheet(AppTheme::themed(fieldStyle()).arg(AppTheme::inputBorderWidth).arg(AppTheme::inputRadius));
  a11y::labelField(emailLabel, m_email);
  form->addWidget(m_email);
  form->addSpacing(4);
  m_emailError = errorLabel(content);
  m_emailError->setObjectName(QStringLiteral("loginEmailError"));
  form->addWidget(m_emailError);
  form->addSpacing(16);

  QLabel* passwordLabel = fieldLabel(QStringLiteral("Password *"), content);
  form->addWidget(passwordLabel);
  form->addSpacing(8);
  m_password = new QLineEdit(content);
  m_password->setObjectName(QStringLiteral("loginPassword"));
  m_password->setPlaceholderText(QStringLiteral("Enter your password"));
  m_password->setEchoMode(QLineEdit::Password);
  m_password->setStyleSheet(AppTheme::themed(fieldStyle()).arg(AppTheme::inputBorderWidth).arg(AppTheme::inputRadius));
  a11y::labelField(passwordLabel, m_password);
  // The toggle is a child of the field itself and is laid over its right end by the layout below.
  m_passwordToggle = new QToolButton(m_password);
  m_passwordToggle->setObjectName(QStringLiteral("loginPasswordToggle"));
  m_passwordToggle->setCursor(Qt::PointingHandCursor);
  m_passwordToggle->setText(QStringLiteral("Show"));
  m_passwordToggle->setStyleSheet(
      AppTheme::themed(QStringLiteral("QToolButton { border: none; color: %mutedText%; font-size: 12px;"
                                      " font-weight: 600; background: transparent; border-radius: 6px; }") +
                       toolFocusStyle()));
  m_passwordToggle->setFocusPolicy(Qt::TabFocus);
  m_passwordToggle->setAccessibleName(kShowPassword);
  a11y::activateOnEnter(m_passwordToggle);
  m_passwordToggle->setFixedSize(48, 32);
  // Keeps long passwords from running under the toggle, which covers the last 48 + 8 = 56 pixels.
  // The 52 here add to the style sheet's side padding of 14, so the text stops before it. Change
  // these numbers together.
  m_password->setTextMargins(0, 0, 52, 0);
  auto* toggleRow = new QHBoxLayout(m_password);
  toggleRow->setContentsMargins(0, 0, 8, 0);
  toggleRow->addStretch();
  toggleRow->addWidget(m_passwordToggle);
  connect(m_passwordToggle, &QToolButton::clicked, this, [this] {
    // Read before the mode changes: it tells the state being left. The text and the accessible
    // name then describe what the next press will do, so a field just revealed offers "Hide".
    const bool hidden = m_password->echoMode() == QLineEdit::Password;
    m_password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    m_passwordToggle->setText(hidden ? QStringLiteral("Hide") : QStringLiteral("Show"));
    m_passwordToggle->setAccessibleName(hidden ? kHidePassword : kShowPassword);
  });
  form->addWidget(m_password);
  form->addSpacing(4);
  m_passwordError = errorLabel(content);
  m_passwordError->setObjectName(QStringLiteral("loginPasswordError"));
  form->addWidget(m_passwordError);
  form->addSpacing(8);

  auto* forgotRow = new QHBoxLayout;
  forgotRow->addStretch();
  m_forgotButton = linkButton(QStringLiteral("Forgot password?"), content);
  m_forgotButton->setObjectName(QStringLiteral("loginForgot"));
  connect(m_forgotButton, &QAbstractButton::clicked, this, [this] {
    if (m_navigation.push) {
      m_navigation.push(QStringLiteral("/reset-password"));
    }
  });
  forgotRow->addWidget(m_forgotButton);
  form->addLayout(forgotRow);
  form->addSpacing(20);

  auto* primary = new PrimaryButton(QStringLiteral("Log in"), content);
  primary->setObjectName(QStringLiteral("loginButton"));
  primary->setOnPressed([this] { submit(); });
  m_primary = primary;
  form->addWidget(primary);
  form->addSpacing(24);

  auto* signupRow = new QHBoxLayout;
  signupRow->setSpacing(0);
  signupRow->addStretch();
  auto* signupText = new QLabel(QStringLiteral("Don't have an account? "), content);
  AppTheme::setRole(signupText, QStringLiteral("captionMuted"));
  signupRow->addWidget(signupText);
  m_signupButton = linkButton(QStringLiteral("Sign up"), content);
  m_signupButton->setObjectName(QStringLiteral("loginSignup"));
  connect(m_signupButton, &QAbstractButton::clicked, this, [this] {
    if (m_navigation.go) {
      m_navigation.go(QStringLiteral("/signup"));
    }
  });
  signupRow->addWidget(m_signupButton);
  signupRow->addStretch();
  form->addLayout(signupRow);

  // Return in the e-mail field moves on to the password instead of submitting a half-filled form.
  connect(m_email, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
  connect(m_password, &QLineEdit::returnPressed, this, [this] {
    if (!std::holds_alternative<LoginLoading>(m_loginBloc->state())) {
      submit();
    }
  });
  // The one way results come back: submit() returns at once and onLoginState() handles what
  // follows.
  connect(m_loginBloc.get(), &BlocBase::stateChanged, this, &LoginScreen::onLoginState);
}

// Defined here because the header only forward-declares LoginBloc, and the unique_ptr needs the
// complete type to delete it.
LoginScreen::~LoginScreen() = default;

QString LoginScreen::validateEmail(const QString& email) {
  static const QRegularExpression pattern(QStringLiteral(R"(^[\w\.\+-]+@([\w-]+\.)+[a-zA-Z]{2,}$)"));
  if (email.isEmpty()) {
    return kEmailRequired;
  }
  if (!pattern.match(email).hasMatch()) {
    return kEmailInvalid;
  }
  return {};
}

// Counts the text as typed, spaces included: five characters are too short, six pass.
QString LoginScreen::validatePassword(const QString& password) {
  if (password.isEmpty()) {
    return kPasswordRequired;
  }
  if (password.size() < 6) {
    return kPasswordTooShort;
  }
  return {};
}

// Returns early while a login is running, so repeated presses do not add a second event.
void LoginScreen::submit() {
  if (std::holds_alternative<LoginLoading>(m_loginBloc->state())) {
    return;
  }
  // Both fields are validated before either result is acted on, so one press reports both
  // problems.
  const QString emailMessage = validateEmail(m_email->text());
  const QString passwordMessage = validatePassword(m_password->text());
  showFieldError(m_email, m_emailError, emailMessage);
  showFieldError(m_password, m_passwordError, passwordMessage);
  if (!emailMessage.isEmpty() || !passwordMessage.isEmpty()) {
    // Needs the marks that showFieldError() has just set, so it comes after both calls.
    kit::focusFirstError(this);
    return;
  }
  // The password is sent exactly as typed, since a space may be part of it; the e-mail is trimmed.
  m_loginBloc->add(LoginButtonPressed{m_email->text().trimmed(), m_password->text()});
}

void LoginScreen::setBusy(bool busy) { m_primary->setLoading(busy); }

// Runs on each state change. The busy look is set first from the new state, so leaving
// LoginLoading by success or failure makes the button usable again.
void LoginScreen::onLoginState() {
  const LoginState& state = m_loginBloc->state();
  setBusy(std::holds_alternative<LoginLoading>(state));
  if (const auto* success = std::get_if<LoginSuccess>(&state)) {
    // The AuthBloc gets the login event before the page changes, so navigation does not start
    // ahead of it.
    m_authBloc.add(UserLoggedIn{success->authData});
    if (m_navigation.go) {
      m_navigation.go(QStringLiteral("/orders"));
    }
  } else if (const auto* failure = std::get_if<LoginFailure>(&state)) {
    // The host is held by a QPointer and reads as null once destroyed; the message then appears on
    // this screen.
    CustomSnackbar::show(m_snackbarHost ? m_snackbarHost.data() : this, failure->error, SnackbarType::error);
  }
}

// Asks canPop again at each showing, because the page stack may differ from when the screen was
// built. Without a canPop callback the back button stays hidden.
void LoginScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_back->setVisible(m_navigation.canPop && m_navigation.canPop());
  // Arriving here, the keyboard starts in the first field (unless it is already on the page).
  if (QWidget* focused = QApplication::focusWidget(); !focused || !isAncestorOf(focused)) {
    m_email->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace velto
