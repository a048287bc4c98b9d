/*
 * Builds the two buttons and their row; only Cancel gets a handler here, which looks up the
 * enclosing ModalSheet when pressed, while confirming is left to the caller.
 */
#include "widgets/sheet_buttons.h"

#include "themes/app_theme.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>

namespace velto::kit {

SheetButtons sheetButtons(const QString& confirmText, const QString& confirmName, QWidget* sheet) {
  SheetButtons made;
  // Created without a parent, so it belongs to nobody until the caller adds it to a layout.
  made.row = new QHBoxLayout();
  PrimaryButton::Options cancelLook;
  cancelLook.backgroundColor = AppTheme::lightGreyFill;
  cancelLook.textColor = AppTheme::onSurface;
  made.cancel = new PrimaryButton(QStringLiteral("Cancel"), cancelLook, sheet);
  made.cancel->setOnPressed([sheet] {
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
