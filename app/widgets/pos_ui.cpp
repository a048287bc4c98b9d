/*
 * Shared building blocks for the POS mode dialogs: a password field with its validation rule, a
 * primary button, and the call that opens a dialog in a modal sheet with the keyboard in a given
 * field. Callers supply behaviour as callbacks, which are moved into the widgets' options or
 * connections.
 */
#include "widgets/pos_ui.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace velto::pos_ui {

void paintWhite(QWidget* widget) { kit::paintBackground(widget, Qt::white); }

// An empty optional means the text is valid; a single space passes.
std::optional<QString> requirePassword(const QString& text) {
  if (text.isEmpty()) {
    return QStringLiteral("Password is required");
  }
  return std::nullopt;
}

CustomTextField* adminPasswordField(std::function<std::optional<QString>(const QString&)> validator,
                                    std::function<void()> onEdited, std::function<void()> onEnter, QWidget* parent) {
  // Created without a parent because the options need it before the field exists; it is then
  // parented to the field and destroyed with it.
  auto* controller = new TextEditingController();
  CustomTextField::Options options;
  options.label = QStringLiteral("Admin Password");
  options.hint = QStringLiteral("Enter your password");
  options.isPassword = true;
  options.controller = controller;
  options.validator = std::move(validator);
  // Drops the text argument. `onEdited` is called without a check, so it must not be empty.
  options.onChanged = [onEdited = std::move(onEdited)](const QString&) { onEdited(); };
  auto* field = new CustomTextField(options, parent);
  controller->setParent(field);
  QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, field, std::move(onEnter));
  return field;
}

void openDialog(QWidget* dialog, int maxWidth, bool dismissible, QWidget* from, CustomTextField* field) {
  ModalSheet::Options sheetOptions;
  sheetOptions.maxWidth = maxWidth;
  sheetOptions.shape = ModalShape::rounded(AppTheme::dialogRadius);
  sheetOptions.barrierDismissible = dismissible;
  ResponsiveModalUtil::open(from, dialog, sheetOptions, /*useRootNavigator=*/true);
  // `field` must not be null. It is focused after the sheet is opened, so this request comes last.
  field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

PrimaryButton* primary(const QString& label, std::function<void()> onPressed, QWidget* parent,
                       std::optional<int> width) {
  PrimaryButton::Options options;
  options.onPressed = std::move(onPressed);
  options.width = width;
  return new PrimaryButton(label, options, parent);
}

}  // namespace velto::pos_ui
