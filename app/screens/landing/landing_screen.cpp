#include "screens/landing/landing_screen.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/themes/app_theme.h"
#include "core/utils/detach.h"
#include "engine/messenger.h"
#include "screens/splash/brand.h"
#include "screens/splash/splash_screen.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/primary_button.h"
#include "widgets/router/app_router.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantMap>

namespace velto {

namespace {

constexpr const char* kUrlLauncherChannel = "velto/url_launcher";
constexpr const char* kLaunchMethod = "launch";
constexpr const char* kUrlKey = "url";

void paintWhite(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
}

QCoro::Task<> launchUrl(QPointer<engine::Messenger> messenger, QString url) {
  if (!messenger) {
    co_return;
  }
  const QString channelName(kUrlLauncherChannel);
  const QString method(kLaunchMethod);
  QVariantMap arguments;
  arguments.insert(QString(kUrlKey), url);
  engine::MethodChannel channel(messenger.data(), channelName);
  try {
    co_await channel.invoke(method, arguments);
  } catch (const std::exception& error) {
    qCWarning(lcLanding) << "could not open the privacy policy:" << error.what();
  }
}

}  // namespace

LandingScreen::LandingScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("LandingScreen"));
  paintWhite(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_stack = new QStackedWidget(this);
  column->addWidget(m_stack);

  m_splash = new SplashScreen(m_stack);
  m_stack->addWidget(m_splash);

  m_spinner = new QWidget(m_stack);
  m_spinner->setObjectName(QStringLiteral("landing_spinner"));
  paintWhite(m_spinner);
  auto* spinnerColumn = new QVBoxLayout(m_spinner);
  spinnerColumn->addWidget(new AppLoadingIndicator(Brand::kColor, 32, 3, m_spinner), 0, Qt::AlignCenter);
  m_stack->addWidget(m_spinner);

  m_startPage = buildStartPage();
  m_stack->addWidget(m_startPage);

  Providers& providers = m_context.providers;
  m_auth = &providers.read<AuthBloc>();
  m_session = &providers.read<PosSessionBloc>();
  connect(m_auth, &BlocBase::stateChanged, this, &LandingScreen::refresh);
  connect(m_session, &BlocBase::stateChanged, this, &LandingScreen::refresh);
  refresh();
}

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
  m_stack->setCurrentWidget(view == View::Splash    ? static_cast<QWidget*>(m_splash)
                            : view == View::Spinner ? m_spinner
                                                    : m_startPage);
}

QWidget* LandingScreen::buildStartPage() {
  auto* page = new QWidget(m_stack);
  page->setObjectName(QStringLiteral("landing_start_page"));
  paintWhite(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildBrandHeader(true, nullptr, page), 7);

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

  m_logIn = new QLabel(lower);
  m_logIn->setObjectName(QStringLiteral("landing_log_in"));
  m_logIn->setFont(AppTheme::font(14));
  m_logIn->setTextFormat(Qt::RichText);
  m_logIn->setText(QStringLiteral("<span style='color:%1'>%2</span><a href='login' style='color:%3; "
                                  "text-decoration:none; font-weight:bold'>%4</a>")
                       .arg(AppTheme::onSurface.name(), kHaveAccount.toHtmlEscaped(), Brand::kColor.name(), kLogIn));
  m_logIn->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(m_logIn, &QLabel::linkActivated, this, [this] { m_context.router.push(QStringLiteral("/login")); });
  lowerColumn->addWidget(m_logIn, 0, Qt::AlignHCenter);
  lowerColumn->addStretch(1);

  m_privacy = new QLabel(lower);
  m_privacy->setObjectName(QStringLiteral("landing_privacy_policy"));
  m_privacy->setFont(AppTheme::font(12));
  m_privacy->setTextFormat(Qt::RichText);
  m_privacy->setText(QStringLiteral("<a href='privacy' style='color:%1; text-decoration:underline'>%2</a>")
                         .arg(AppTheme::mutedText.name(), kPrivacyPolicy));
  m_privacy->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(m_privacy, &QLabel::linkActivated, this, &LandingScreen::openPrivacyPolicy);
  lowerColumn->addWidget(m_privacy, 0, Qt::AlignHCenter);
  column->addWidget(lower, 3);
  return page;
}

void LandingScreen::openPrivacyPolicy() {
  QPointer<engine::Messenger> messenger;
  if (m_context.providers.contains<engine::Messenger>()) {
    messenger = &m_context.providers.read<engine::Messenger>();
  }
  detach(launchUrl(messenger, Brand::privacyPolicyUrl()), QStringLiteral("landing.privacyPolicy"));
}

}  // namespace velto
