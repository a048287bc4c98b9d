#pragma once

#include "widgets/reactive_form.h"
#include "widgets/text_field_base.h"

#include <QPointer>

namespace velto {

struct ReactiveInputFieldOptions {
  QString label;  // no label line at all when empty
  QString formControlName;
  FormGroup* form = nullptr;
  QString hint;
  QString helperText;  // under the field, up to 3 lines
  bool isPassword = false;
  TextInputType keyboardType = TextInputType::text;
  int maxLines = 1;
  std::optional<int> maxLength;
  ValidationMessages validationMessages;
};

// A labelled text field bound by name to a control of a form group; the control's errors are shown
// once it is touched, as the texts of the message table.
class ReactiveInputField : public TextFieldBase {
  Q_OBJECT
 public:
  using Options = ReactiveInputFieldOptions;
  explicit ReactiveInputField(Options options, QWidget* parent = nullptr);

  FormControl* control() const { return m_control; }

 protected:
  // For the compact field that shares the binding.
  ReactiveInputField(Options options, const Setup& setup, QWidget* parent);

 private:
  void bind();
  void refreshError();

  Options m_options;
  QPointer<FormControl> m_control;
};

// The compact reactive field of the stock forms, with a built-in "Required" message.
struct CustomReactiveTextFieldOptions {
  QString formControlName;
  FormGroup* form = nullptr;
  QString label;
  QString hint;
  TextInputType keyboardType = TextInputType::text;
  std::optional<ValidationMessages> validationMessages;  // default: "required" gives "Required"
};

class CustomReactiveTextField : public ReactiveInputField {
  Q_OBJECT
 public:
  using Options = CustomReactiveTextFieldOptions;
  explicit CustomReactiveTextField(Options options, QWidget* parent = nullptr);
  static ValidationMessages defaultMessages();
};

namespace kit {

// A reactive field made from `options` and named `objectName`, the name its screen's code and tests
// find it by.
ReactiveInputField* reactiveField(const QString& objectName, ReactiveInputFieldOptions options, QWidget* parent);

}  // namespace kit

}  // namespace velto
