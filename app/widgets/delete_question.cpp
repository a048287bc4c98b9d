/*
 * Fills in the options of a delete confirmation and words its message; neither function opens a
 * dialog, so the caller does that with the returned options.
 */
#include "widgets/delete_question.h"

namespace velto::kit {

AppConfirmDialog::Options deleteQuestion(const QString& title, const QString& message, AppIcon icon) {
  AppConfirmDialog::Options options;
  options.icon = icon;
  options.title = title;
  options.message = message;
  options.confirmText = QStringLiteral("Delete");
  options.confirmColor = AppTheme::error;
  return options;
}

QString deleteNamedMessage(const QString& name) {
  return QStringLiteral("Are you sure you want to delete \"") + name +
         QStringLiteral("\"? This action cannot be undone.");
}

}  // namespace velto::kit
