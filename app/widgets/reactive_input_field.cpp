/*
 * Ties a text field to a form control found by name and keeps the two in step. Edits flow from the
 * field to the control, values set elsewhere flow back, and each status change makes the field
 * choose its error text again. The lookup happens once, during construction, so the control must
 * be in the group before the field is made. The compact variant shares this binding and differs in
 * its look and default messages.
 */
#include "widgets/reactive_input_field.h"

#include "core/logging/log_categories.h"
#include "themes/app_theme.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace velto {

namespace {
TextFieldBase::Setup setupOf(const ReactiveInputFieldOptions& o) {
  TextFieldBase::Setup s = TextFieldBase::Setup::from(o);
  s.helperText = o.helperText;
  s.maxLength = o.maxLength;
  return s;
}

// The binding takes the form, control name and messages from here, while the look comes from
// compactSetupOf(). Only an absent message table gets the defaults; an empty one stays empty, and
// errors then show as their keys.
ReactiveInputFieldOptions reactiveOf(const CustomReactiveTextFieldOptions& o) {
  ReactiveInputFieldOptions r;
  r.label = o.label;
  r.formControlName = o.formControlName;
  r.form = o.form;
  r.hint = o.hint;
  r.keyboardType = o.keyboardType;
  r.validationMessages = o.validationMessages.value_or(CustomReactiveTextField::defaultMessages());
  return r;
}

TextFieldBase::Setup compactSetupOf(const CustomReactiveTextFieldOptions& o) {
  TextFieldBase::Setup s;
  s.label = o.label;
  s.hint = o.hint;
  s.keyboardType = o.keyboardType;
  s.dense = true;
  s.hintColor = AppTheme::faintText;
  return s;
}
}  // namespace

// The base class is initialised before the members, so setupOf() reads the options before they are
// moved.
ReactiveInputField::ReactiveInputField(Options options, QWidget* parent)
    : TextFieldBase(setupOf(options), parent), m_options(std::move(options)) {
  bind();
}

ReactiveInputField::ReactiveInputField(Options options, const Setup& setup, QWidget* parent)
    : TextFieldBase(setup, parent), m_options(std::move(options)) {
  bind();
}

void ReactiveInputField::bind() {
  m_control = m_options.form ? m_options.form->control(m_options.formControlName) : nullptr;
  // A null form or an unknown name leaves the field usable but unbound, with a warning in the log.
  if (!m_control) {
    qCWarning(lcWidgets, "form control '%s' not found", qPrintable(m_options.formControlName));
    return;
  }
  setText(m_control->value());
  // An edit comes back through valueChanged and setText(); setValue() ignores an equal value, so
  // the loop stops there.
  connect(this, &TextFieldBase::textEdited, m_control, &FormControl::setValue);
  connect(this, &TextFieldBase::focusLost, m_control, &FormControl::markAsTouched);
  connect(m_control, &FormControl::valueChanged, this, &TextFieldBase::setText);
  connect(m_control, &FormControl::statusChanged, this, &ReactiveInputField::refreshError);
  refreshError();
}

// Errors come sorted by key, and the first one with a message wins: with "minLength" and "pattern"
// both failing, "pattern" shows only if "minLength" has no entry. The message function receives
// the error's detail, such as the minimum length, and each table entry must hold a callable
// function.
void ReactiveInputField::refreshError() {
  if (!m_control || !m_control->showErrors()) {
    showError(std::nullopt);
    return;
  }
  const auto errors = m_control->errors();
  for (auto it = errors.begin(); it != errors.end(); ++it) {
    if (m_options.validationMessages.contains(it.key())) {
      showError(m_options.validationMessages.value(it.key())(it.value()));
      return;
    }
  }
  // showErrors() was true, so there is at least one error, which firstKey() requires.
  showError(errors.firstKey());  // a key without a message shows as itself
}

// A caller's own table replaces this one and is not merged with it, so it needs its own "required"
// entry.
ValidationMessages CustomReactiveTextField::defaultMessages() {
  return {{QStringLiteral("required"), [](const QVariant&) { return QStringLiteral("Required"); }}};
}

CustomReactiveTextField::CustomReactiveTextField(Options options, QWidget* parent)
    : ReactiveInputField(reactiveOf(options), compactSetupOf(options), parent) {
  frame()->setThickErrorFocus(true);
}

namespace kit {

ReactiveInputField* reactiveField(const QString& objectName, ReactiveInputFieldOptions options, QWidget* parent) {
  auto* field = new ReactiveInputField(std::move(options), parent);
  field->setObjectName(objectName);
  return field;
}

}  // namespace kit

}  // namespace velto
