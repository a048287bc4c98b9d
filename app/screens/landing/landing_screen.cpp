/*
 * Decides what a user sees before entering the app: a splash, a spinner or the start page with its
 * sign-up, log-in and privacy links. The authentication and session blocs both trigger refresh,
 * which works out the view anew from their current states and keeps no history between calls. The
 * start page is built once in the constructor, and refresh only switches the page to it, so its
 * controls must exist before the first refresh.
 */
#include "screens/landing/landing_screen.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/url_launcher.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/brand.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"
#include "widgets/splash_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantMap>

namespace velto {

namespace {

void paintWhite(QWidget* widget) { kit::paintBackground(widget, Qt::white); }

}  // namespace

LandingScreen::LandingScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("LandingScreen"));
  paintWhite(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_page = new ListPage(QStringLiteral("landing"), this);
  column->addWidget(m_page);
  m_splash = new SplashScreen(m_page);
  m_page->setBlankContent(m_splash);
  m_page->setLoadingColor(Brand::kColor);
  // buildStartPage also fills m_createAccount, which takeKeyboardFromNowhere uses without a null
  // check; it has to run before refresh.
  m_page->setContent(buildStartPage());

  Providers& providers = m_context.providers;
  m_auth = &providers.read<AuthBloc>();
  m_session = &providers.read<PosSessionBloc>();
  connect(m_auth, &BlocBase::stateChanged, this, &LandingScreen::refresh);
  connect(m_session, &BlocBase::stateChanged, this, &LandingScreen::refresh);
  // The signals report later changes only, so the states the blocs already hold are read here
  // once.
  refresh();
}

// The order of the tests sets the priority. Authentication that is still unsettled shows the
// splash whatever the session says; next an undetermined session shows the spinner, even for a
// user who is signed in; only then does a signed-in user get the splash. What remains, such as a
// signed-out user with no session, gets the start page. A bloc that is gone counts as signed out
// or as no session.
void LandingScreen::refresh() {
  View view = View::StartPage;
  const AuthState auth = m_auth ? m_auth->state() : AuthState{AuthenticationUnauthenticated{}};
  const PosSessionState session = m_session ? m_session->state() : PosSessionState{PosSessionNoSession{}};
  if (std::holds_alternative<AuthInitial>(auth) || std::holds_alternative<AuthenticationLoading>(auth)) {
    view = View::Splash;
  } else if (isPosSessionUndetermined(session)) {
    view = View::Spinner;
  } else if (std::holds_alternative<AuthenticationAuthenticated>(auth)) {
    view = View::Splash;  // the redirect moves the user on at the same time
  }
  m_view = view;
  if (view == View::Splash) {
    m_page->showBlank();
  } else if (view == View::Spinner) {
    m_page->showLoading();
  } else {
    // Shown before the keyboard is placed, because the check on the button's visibility fails
    // while the start page is hidden.
    m_page->showContent();
    takeKeyboardFromNowhere();
  }
}

void LandingScreen::takeKeyboardFromNowhere() {
  // While only the splash shows, the window hands the keyboard to the bare view around the pages,
  // which a screen reader reads as nothing; and after a sign-out it may be on no widget at all. The
  // start page then puts it on its first control. A control that holds it keeps it.
  QWidget* focused = QApplication::focusWidget();
  // A container around this screen, the screen itself or no widget counts as nowhere. A control
  // inside the screen, such as the log-in link, is not its ancestor and so keeps the focus.
  const bool nowhere = !focused || focused == this || focused->isAncestorOf(this);
  // If the screen is hidden when a state arrives, isVisible() is false and the focus stays where
  // it is.
  if (nowhere && m_createAccount->isVisible() && m_createAccount->isEnabled()) {
    m_createAccount->setFocus(Qt::OtherFocusReason);
  }
}

// Creates the three controls the class keeps pointers to and returns the page for the caller to
// install. The stretch factors 7 and 3 give the brand header about seven tenths of the height and
// the controls the rest.
QWidget* LandingScreen::buildStartPage() {
  auto* page = new QWidget(m_page);
  page->setObjectName(QStringLiteral("landing_start_page"));
  paintWhite(page);
  auto* column = kit::flushColumn(page);
  column->addWidget(buildBrandHeader(true, page), 7);

  auto* lower = new QWidget(page);
  auto* lowerColumn = new QVBoxLayout(lower);
  lowerColumn->setContentsMargins(24, 28, 24, 20);
  lowerColumn->setSpacing(16);

  PrimaryButton::Options options;
  options.icon = AppIcon::ArrowForward;
  options.backgroundColor = Brand::kColor;
  options.onPressed = [this] { m_context.router.push(QStringLiteral("/signup")); };
  m_createAccount = new PrimaryButton(kCreateAccount, options, lower);
  m_createAccount->setObjectName(QStringLiteral("landing_create_account"));
  lowerColumn->addWidget(m_createAccount);  // the full width of the lower part

  // "Already have an account? Log in": the sentence, then the link (Tab, Enter or Space).
  auto* logInRow = new QHBoxLayout();
  logInRow->setSpacing(0);
  auto* haveAccount = new QLabel(kHaveAccount, lower);
  haveAccount->setObjectName(QStringLiteral("landing_have_account"));
  haveAccount->setFont(AppTheme::font(14));
  logInRow->addStretch(1);
  logInRow->addWidget(haveAccount);
  LinkButton::Style logInStyle;
  logInStyle.color = Brand::kColor;
  logInStyle.pixelSize = 14;
  m_logIn = new LinkButton(kLogIn, logInStyle, lower);
  m_logIn->setObjectName(QStringLiteral("landing_log_in"));
  // Read alone, the link would say only its own text, so the sentence before it is added as its
  // description.
  m_logIn->setAccessibleDescription(kHaveAccount.trimmed());
  connect(m_logIn, &QAbstractButton::clicked, this, [this] { m_context.router.push(QStringLiteral("/login")); });
  logInRow->addWidget(m_logIn);
  logInRow->addStretch(1);
  lowerColumn->addLayout(logInRow);
  lowerColumn->addStretch(1);

  LinkButton::Style privacyStyle;
  privacyStyle.color = AppTheme::mutedText;
  privacyStyle.pixelSize = 12;
  privacyStyle.bold = false;
  privacyStyle.underline = true;
  m_privacy = new LinkButton(kPrivacyPolicy, privacyStyle, lower);
  m_privacy->setObjectName(QStringLiteral("landing_privacy_policy"));
  connect(m_privacy, &QAbstractButton::clicked, this, &LandingScreen::openPrivacyPolicy);
  lowerColumn->addWidget(m_privacy, 0, Qt::AlignHCenter);
  column->addWidget(lower, 3);
  return page;
}

// The click handler passes the opening of the link to detach and uses no result; the view stays
// the same whether or not it opens.
void LandingScreen::openPrivacyPolicy() {
  detach(UrlLauncher::open(m_context.providers, Brand::privacyPolicyUrl(), UrlLauncher::Check::None,
                           QStringLiteral("the privacy policy")),
         QStringLiteral("landing.privacyPolicy"));
}

}  // namespace velto
