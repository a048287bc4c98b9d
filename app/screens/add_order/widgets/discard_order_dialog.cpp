/*
 * Fills the shared confirm dialog's options with the discard texts in one place, so show() always
 * asks what options() describes.
 */
#include "screens/add_order/widgets/discard_order_dialog.h"

namespace velto {

AppConfirmDialog::Options DiscardOrderDialog::options() {
  AppConfirmDialog::Options options;
  options.title = kTitle;
  options.message = kMessage;
  options.confirmText = QStringLiteral("Discard");
  return options;
}

QCoro::Task<std::optional<bool>> DiscardOrderDialog::show(QWidget* context) {
  return AppConfirmDialog::show(context, options());
}

}  // namespace velto
