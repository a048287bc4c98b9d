/*
 * Builds the page shown in place of a screen that could not be built: an icon, a title, a message
 * and one button that goes to "/orders". All of it is set up in the constructor, and Qt parenting
 * makes the widget the owner of its children. The error text goes to the debug log only, so the
 * user reads the same words whatever failed.
 */
#include "core/router/custom_error_widget.h"

#include "core/router/app_router.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcErrorView, "velto.router")

namespace velto {

namespace {
// An outlined error sign in the theme's error colour.
const char kErrorIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="#B00020" )"
    R"(d="M11 15h2v2h-2zm0-8h2v6h-2zm.99-5C6.47 2 2 6.48 2 12s4.47 10 9.99 10C17.52 22 22 17.52 22 12S17.52 2 )"
    R"(11.99 2zM12 20c-4.42 0-8-3.58-8-8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8z"/></svg>)";
}  // namespace

RouterErrorWidget::RouterErrorWidget(AppRouter& router, const QString& error, QWidget* parent) : QWidget(parent) {
  qCDebug(lcErrorView).noquote() << "RouterErrorWidget caught an error: " + error;
  setObjectName(QStringLiteral("RouterErrorWidget"));
  // A QWidget subclass does not paint its style sheet background without this attribute, and the
  // white page would not appear.
  setAttribute(Qt::WA_StyledBackground, true);
  // The rules select by object name, so the names given to the widget, the labels and the button
  // must stay in step with them.
  setStyleSheet(QStringLiteral(
      "#RouterErrorWidget { background: white; }"
      "#errorTitle { color: #1B1B1F; font-size: 22px; font-weight: 600; }"
      "#errorMessage { color: #5F6368; font-size: 14px; }"
      "#errorAction { background: #6E56CF; color: white; border: none; border-radius: 10px;"
      " padding: 12px 28px; font-size: 14px; font-weight: 600; }"
      "#errorAction:hover { background: #5F48BD; }"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->setSpacing(16);
  // This stretch and the one after the button share the spare height, which keeps the content
  // vertically centred.
  layout->addStretch();

  auto* icon = new QSvgWidget(this);
  icon->load(QByteArray(kErrorIcon));
  icon->setFixedSize(64, 64);
  layout->addWidget(icon, 0, Qt::AlignHCenter);

  auto* title = new QLabel(QStringLiteral("Oops! Something went wrong."), this);
  title->setObjectName(QStringLiteral("errorTitle"));
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);

  auto* message = new QLabel(
      QStringLiteral("A small hiccup occurred. Don't worry, you can head back to the dashboard to continue."), this);
  message->setObjectName(QStringLiteral("errorMessage"));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  message->setMaximumWidth(420);
  layout->addWidget(message, 0, Qt::AlignHCenter);

  auto* action = new QPushButton(QStringLiteral("Go to Dashboard"), this);
  action->setObjectName(QStringLiteral("errorAction"));
  action->setCursor(Qt::PointingHandCursor);
  layout->addWidget(action, 0, Qt::AlignHCenter);
  layout->addStretch();

  // The pointer turns null when the router is destroyed, so a later click does nothing.
  QPointer<AppRouter> target(&router);
  connect(action, &QPushButton::clicked, this, [target] {
    if (target) {
      target->go(QStringLiteral("/orders"));
    }
  });
}

}  // namespace velto
