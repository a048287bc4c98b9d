/*
 * Sets up order cards as keyboard-operable buttons and marks the chosen one in both its look and
 * its accessible state.
 */
#include "widgets/tap_card.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/order_ui.h"

namespace velto::kit {

OrderTapCard* tapCard(const QString& name, QWidget* parent) {
  auto* card = new OrderTapCard(parent);
  card->setObjectName(name);
  card->setCursor(Qt::PointingHandCursor);
  card->setFocusPolicy(Qt::StrongFocus);
  a11y::activateOnEnter(card);
  return card;
}

void markChoice(OrderTapCard* card, bool chosen, int chosenBorder, int radius) {
  // With chosenBorder 2, a chosen card gets a 2 pixel border and any other card 1.
  card->setLook(chosen ? AppTheme::withOpacity(AppTheme::primary, 0.08) : Qt::white,
                chosen ? AppTheme::primary : AppTheme::divider, chosen ? chosenBorder : 1, radius);
  a11y::setSelected(card, chosen);
}

}  // namespace velto::kit
