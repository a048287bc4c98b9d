/*
 * Builds the welcome page once, in its constructor: an untitled bar with the app-bar actions on
 * top, and below it a body with a heading, a message and one button. Nothing here follows a state;
 * the button's callback opens the branch-type sheet over this screen, and the rest of the flow
 * happens there.
 */
#include "screens/branch/welcome_screen.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "screens/branch/branch_type_bottom_sheet.h"
#include "themes/app_theme.h"
#include "widgets/app_bar_actions.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/primary_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

WelcomeScreen::WelcomeScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("WelcomeScreen"));
  kit::paintBackground(this, Qt::white);

  auto* column = kit::flushColumn(this);

  kit::TitleBarLook look;
  look.name = QStringLiteral("welcome_app_bar");
  look.height = 64;
  look.margins = QMargins(16, 8, 20, 8);
  look.spacing = -1;
  look.titled = false;
  // No title, back button or callback is passed; the bar has to exist first because its widget is
  // the parent of the actions.
  const kit::TitleBar bar = kit::titleBar(QString(), look, nullptr, {}, this);
  m_actions = new AppBarActions(context, /*showNotification=*/false, /*whiteBell=*/false, bar.widget);
  bar.trailing->addWidget(m_actions);
  column->addWidget(bar.widget);

  auto* body = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(32, 0, 32, 48);
  bodyColumn->setSpacing(12);
  // With the stretch of 3 below, spare height is split 2 to 3, so the text sits above the middle:
  // of 500 spare pixels 200 go above and 300 below.
  bodyColumn->addStretch(2);

  auto* title = new QLabel(kTitle, body);
  title->setObjectName(QStringLiteral("welcome_title"));
  title->setFont(AppTheme::font(26, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  bodyColumn->addWidget(title);

  auto* message = new QLabel(kMessage, body);
  message->setObjectName(QStringLiteral("welcome_message"));
  message->setFont(AppTheme::font(15));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  AppTheme::setRole(message, QStringLiteral("captionMuted"));
  message->setFixedWidth(560);
  // The height of wrapped text depends on its width, so it is measured at the fixed 560, after the
  // text, font and wrapping are set. As a minimum it keeps the layout from squeezing out the last
  // lines.
  message->setMinimumHeight(message->heightForWidth(560));
  bodyColumn->addWidget(message, 0, Qt::AlignHCenter);
  bodyColumn->addStretch(3);

  PrimaryButton::Options options;
  options.icon = AppIcon::ArrowForward;
  options.onPressed = [this] {
    // Loads the branch types and countries, then opens the branch-type sheet (not awaited).
    showBranchTypeBottomSheet(m_context, this);
  };
  m_setUp = new PrimaryButton(kSetUp, options, body);
  m_setUp->setObjectName(QStringLiteral("welcome_set_up"));
  // Reached with the Tab key; a mouse click does not move the focus here.
  m_setUp->setFocusPolicy(Qt::TabFocus);
  bodyColumn->addWidget(m_setUp);  // the full width of the body
  // The stretch gives the body all the height that the bar leaves.
  column->addWidget(body, 1);
}

}  // namespace velto
