/*
 * Builds the choice cards and foot buttons that a sheet then places in its own layout. A card is
 * made once by choiceCard, and markChoice can be called on it again whenever the choice moves.
 */
#include "widgets/choice_sheet_parts.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>

namespace velto::kit {

OrderTapCard* choiceCard(const QString& name, QWidget* parent) {
  auto* card = new OrderTapCard(parent);
  card->setObjectName(name);
  card->setCursor(Qt::PointingHandCursor);
  card->setFocusPolicy(Qt::StrongFocus);
  a11y::activateOnEnter(card);
  return card;
}

void markChoice(OrderTapCard* card, bool chosen, int chosenBorder, int radius) {
  card->setLook(chosen ? AppTheme::withOpacity(AppTheme::primary, 0.08) : Qt::white,
                chosen ? AppTheme::primary : AppTheme::divider, chosen ? chosenBorder : 1, radius);
  // Kept in step with the look, so a screen reader hears the same choice that the colours show.
  a11y::setSelected(card, chosen);
}

SheetButtons sheetButtons(const QString& confirmText, const QString& confirmName, QWidget* sheet) {
  SheetButtons made;
  // Made without a parent; the layout the caller adds it to takes it over.
  made.row = new QHBoxLayout();
  PrimaryButton::Options cancelLook;
  cancelLook.backgroundColor = AppTheme::lightGreyFill;
  cancelLook.textColor = AppTheme::onSurface;
  made.cancel = new PrimaryButton(QStringLiteral("Cancel"), cancelLook, sheet);
  made.cancel->setOnPressed([sheet] {
    // Looked up at the press, not now, since the sheet may not be inside its modal yet; outside
    // one, Cancel does nothing.
    if (ModalSheet* modal = ModalSheet::of(sheet)) {
      modal->pop();
    }
  });
  made.confirm = new PrimaryButton(confirmText, sheet);
  made.confirm->setObjectName(confirmName);
  made.row->addWidget(made.cancel, 1);
  made.row->addWidget(made.confirm, 1);
  return made;
}

}  // namespace velto::kit
