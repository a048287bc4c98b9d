/*
 * Builds a page with a fixed title bar over a centred message and a Home button. The constructor
 * does all the work: it sets one style sheet, whose selectors match the object names given to the
 * widgets below, then stacks bar and body in a column. The error text goes to the log, while the
 * user sees a fixed message. The button leads out by sending the router to "/".
 */
#include "shell/router/not_found_page.h"

#include "core/logging/log_categories.h"
#include "shell/router/app_router.h"
#include "themes/app_theme.h"
#include "widgets/kit_layout.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {
const QString kNotFoundMessage = QStringLiteral("This page is not available. Go back to the home page to carry on.");
}  // namespace

NotFoundPage::NotFoundPage(Navigator& router, const QString& error, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NotFoundPage"));
  // A plain QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  // The Home button keeps a height of at least twice its corner radius: a larger radius is not drawn.
  setStyleSheet(AppTheme::themed(
      QStringLiteral("#NotFoundPage { background: white; }"
                     "#notFoundAppBar { background: white; border: none; border-bottom: 1px solid %divider%; }"
                     "#notFoundTitle { color: %onSurface%; font-size: 22px; }"
                     "#notFoundMessage { color: %onSurface%; font-size: 14px; }"
                     // The fill stays one colour whatever the focus: no focus box behind the label
                     // (focus may arrive from a rebuilt drawer), a ring of the border instead.
                     "#notFoundHome { background: %primary%; color: white; border: 2px solid %primary%;"
                     " border-radius: 20px; padding: 8px 22px; min-height: 20px; font-size: 14px;"
                     " font-weight: 500; outline: none; }"
                     "#notFoundHome:hover { background: %primaryHover%; border-color: %primaryHover%; }"
                     "#notFoundHome:focus { border-color: %onSurface%; }")));

  auto* layout = kit::flushColumn(this);

  auto* appBar = new QFrame(this);
  appBar->setObjectName(QStringLiteral("notFoundAppBar"));
  appBar->setFixedHeight(64);
  auto* barLayout = new QHBoxLayout(appBar);
  barLayout->setContentsMargins(16, 0, 16, 0);
  auto* title = new QLabel(QStringLiteral("Page Not Found"), appBar);
  title->setObjectName(QStringLiteral("notFoundTitle"));
  barLayout->addWidget(title);
  barLayout->addStretch();
  layout->addWidget(appBar);

  auto* body = new QVBoxLayout();
  body->setContentsMargins(24, 24, 24, 24);
  body->setSpacing(16);
  body->addStretch();
  // An empty error logs nothing; the page looks the same either way.
  if (!error.isEmpty()) {
    qCInfo(lcRouter).noquote() << "not found:" << error;
  }
  auto* message = new QLabel(kNotFoundMessage, this);
  message->setObjectName(QStringLiteral("notFoundMessage"));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  body->addWidget(message);
  // Its least height is 20 of content + 2×8 padding + 2×2 border = 40, exactly twice the 20px
  // radius, so less padding or border needs a larger min-height.
  auto* home = new QPushButton(QStringLiteral("Home"), this);
  home->setObjectName(QStringLiteral("notFoundHome"));
  home->setCursor(Qt::PointingHandCursor);
  body->addWidget(home, 0, Qt::AlignHCenter);
  body->addStretch();
  // Stretch 1 gives the body all height below the 64px bar; its own two stretches then centre the
  // message and button.
  layout->addLayout(body, 1);

  // The page does not own the router: once that is destroyed the pointer reads null and a click
  // does nothing.
  QPointer<Navigator> target(&router);
  connect(home, &QPushButton::clicked, this, [target] {
    if (target) {
      target->go(QStringLiteral("/"));
    }
  });
}

}  // namespace velto
