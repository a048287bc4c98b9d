/*
 * Puts an error view in the place of a screen that could not be built, with a button that leads to
 * the dashboard. buildGuarded runs the screen's builder and, if it throws, reports the error and
 * returns this widget instead. The button uses one navigator shared by all error views, which has
 * to be set through setNavigator before a click can navigate by it.
 */
#include "widgets/custom_error_widget.h"

#include "core/logging/log_categories.h"
#include "core/services/telemetry_service.h"
#include "core/utils/error_handler.h"
#include "themes/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velto {

namespace {
// Created on first use, so it does not depend on the order in which static objects are
// initialised; empty until set.
CustomErrorWidget::Navigator& navigator() {
  static CustomErrorWidget::Navigator instance;
  return instance;
}
}  // namespace

void CustomErrorWidget::setNavigator(Navigator value) { navigator() = std::move(value); }

CustomErrorWidget::CustomErrorWidget(ErrorDetails details, QWidget* parent)
    : QWidget(parent), m_details(std::move(details)) {
  setObjectName(QStringLiteral("CustomErrorWidget"));
  qCDebug(lcErrors).noquote() << QStringLiteral("CustomErrorWidget caught an error: ") +
                                     TelemetryService::redactSecrets(m_details.exceptionText);
  if (!m_details.stackTrace.isEmpty()) {
    qCDebug(lcErrors).noquote() << m_details.stackTrace;
  }

  auto* layout = new QVBoxLayout(this);
  layout->setAlignment(Qt::AlignCenter);
  layout->setSpacing(16);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("errorIcon"));
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64));
  icon->setProperty("role", QStringLiteral("errorText"));
  layout->addWidget(icon);

  auto* title = new QLabel(kTitle, this);
  title->setObjectName(QStringLiteral("errorTitle"));
  title->setAlignment(Qt::AlignCenter);
  QFont titleFont = AppTheme::scaled(title->font(), 1.4);
  titleFont.setBold(true);
  title->setFont(titleFont);
  layout->addWidget(title);

  auto* message = new QLabel(kMessage, this);
  message->setObjectName(QStringLiteral("errorMessage"));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  layout->addWidget(message);

  m_button = new QPushButton(kButtonLabel, this);
  m_button->setObjectName(QStringLiteral("goToDashboard"));
  m_button->setCursor(Qt::PointingHandCursor);
  m_button->setMinimumHeight(44);
  m_button->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { background: %recoveryAction%; color: white; border-radius: 8px; "
                                      "padding: 8px 24px; font-weight: 600; }")));
  layout->addWidget(m_button, 0, Qt::AlignCenter);
  connect(m_button, &QPushButton::clicked, this, [this] {
    Q_EMIT navigationRequested(kDashboardPath);
    // Read at the click, not at construction, so a navigator set later still serves views already
    // on screen. Without one, only the signal above goes out.
    if (navigator()) {
      navigator()(kDashboardPath);
    }
  });
}

QWidget* buildGuarded(const std::function<QWidget*()>& build, const QString& context, QWidget* parent) {
  try {
    QWidget* view = build();
    // A builder may return null, which is passed on as null and not treated as an error. Changing
    // the parent hides a widget, so it is done only when the parent differs.
    if (view && parent && view->parent() != parent) {
      view->setParent(parent);
    }
    return view;
  } catch (...) {  // the boundary of a screen's construction: whatever it throws shows the error view
    // Holds on to the exception, so it can still be used after this block has ended.
    const std::exception_ptr error = std::current_exception();
    ErrorDetails details{error, ErrorHandler::describe(error), QString(), context};
    // Reported before the error view is built, so the report is made even if building that view
    // fails.
    TelemetryService::instance().reportError(error, TelemetryService::currentStackTrace(), context);
    return new CustomErrorWidget(std::move(details), parent);
  }
}

}  // namespace velto
