/*
 * Builds a ready-styled line edit owned by `parent`; placing it in a layout and reacting to typed
 * text are left to the caller.
 */
#include "widgets/search_line.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"

#include <QLineEdit>

namespace velto::kit {

QLineEdit* searchLine(const QString& hint, const QString& spokenName, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setPlaceholderText(hint);
  field->setAccessibleName(spokenName);
  // QLineEdit shows an added action as a small button inside itself.
  a11y::hideActionIcon(
      field->addAction(AppIcons::icon(AppIcon::Search, AppTheme::mutedText, 20), QLineEdit::LeadingPosition));
  field->setFixedHeight(44);
  field->setFont(AppTheme::font(14));
  AppTheme::setRole(field, QStringLiteral("searchField"));
  return field;
}

}  // namespace velto::kit
