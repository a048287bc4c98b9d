/*
 * Builds a text field from its options and keeps the field, its controller and its error line in
 * step. Controller changes flow into the field, the user's edits flow to the controller and then
 * to onChanged, and refreshError() decides which error shows.
 */
#include "widgets/custom_text_field.h"

namespace velto {

namespace {
TextFieldBase::Setup setupOf(const CustomTextFieldOptions& o) {
  TextFieldBase::Setup s = TextFieldBase::Setup::from(o);
  s.readOnly = o.readOnly;
  s.dense = o.isDense;
  s.fillColor = o.fillColor;
  s.prefix = o.prefix;
  s.suffix = o.isPassword ? nullptr : o.suffixButton;
  return s;
}
}  // namespace

// The base is initialised first, so setupOf() reads `options` before they are moved; the body must
// use m_options.
CustomTextField::CustomTextField(Options options, QWidget* parent)
    : TextFieldBase(setupOf(options), parent), m_options(std::move(options)) {
  if (m_options.controller) {
    setText(m_options.controller->text());
    connect(m_options.controller, &TextEditingController::textChanged, this, &TextFieldBase::setText);
  }
  // The controller is updated first, so onChanged already finds the new text there.
  connect(this, &TextFieldBase::textEdited, this, [this](const QString& text) {
    if (m_options.controller) {
      m_options.controller->setText(text);
    }
    if (m_options.onChanged) {
      m_options.onChanged(text);
    }
  });
  refreshError();
}

// The result reflects the validator alone: without one this returns true, even while a given error
// text is showing.
bool CustomTextField::validate() {
  m_validatorMessage = m_options.validator ? m_options.validator(text()) : std::nullopt;
  refreshError();
  return !m_validatorMessage.has_value();
}

void CustomTextField::setErrorText(std::optional<QString> errorText) {
  m_options.errorText = std::move(errorText);
  refreshError();
}

void CustomTextField::refreshError() {
  // A failing validator's own message takes the place of the given error text.
  showError(m_validatorMessage ? m_validatorMessage : m_options.errorText);
}

namespace kit {

CustomTextField* textField(const QString& objectName, CustomTextFieldOptions options, QWidget* parent) {
  auto* field = new CustomTextField(std::move(options), parent);
  field->setObjectName(objectName);
  return field;
}

// The returned function owns its copy of the message.
std::function<std::optional<QString>(const QString&)> requiredText(QString message) {
  return [message = std::move(message)](const QString& text) -> std::optional<QString> {
    if (text.trimmed().isEmpty()) {
      return message;
    }
    return std::nullopt;
  };
}

}  // namespace kit

}  // namespace velto
