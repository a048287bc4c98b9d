/*
 * Builds a flat push button whose colours come from a theme role rather than from a style set
 * here.
 */
#include "widgets/text_action_button.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"

#include <QPushButton>

namespace velto::kit {

QPushButton* textActionButton(const QString& text, const QString& name, bool danger, QWidget* parent,
                              const std::optional<QFont>& font) {
  auto* button = new QPushButton(text, parent);
  // Inside a QDialog a push button is auto-default, so Enter in another field could press it.
  button->setAutoDefault(false);
  a11y::activateOnEnter(button);
  button->setObjectName(name);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  if (font) {
    button->setFont(*font);
  }
  AppTheme::setRole(button, QStringLiteral("textAction"), danger ? QStringLiteral("danger") : QString());
  return button;
}

}  // namespace velto::kit
