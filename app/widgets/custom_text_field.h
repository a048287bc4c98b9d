#pragma once

#include "widgets/text_editing_controller.h"
#include "widgets/text_field_base.h"

#include <QPointer>

#include <functional>

namespace velto {

struct CustomTextFieldOptions {
  QString label;  // shown above the field when not empty
  QString hint;
  bool isPassword = false;
  TextEditingController* controller = nullptr;
  TextInputType keyboardType = TextInputType::text;
  std::function<std::optional<QString>(const QString&)> validator;
  std::optional<QString> errorText;  // shown (red outline) while the validator accepts the text
  int maxLines = 1;
  QWidget* suffixButton = nullptr;  // not for password fields
  QWidget* prefix = nullptr;
  std::function<void(QString)> onChanged;
  bool readOnly = false;
  bool isDense = false;
  QColor fillColor = Qt::white;
};

// A labelled text field driven by a controller and an optional validator.
class CustomTextField : public TextFieldBase {
  Q_OBJECT
 public:
  using Options = CustomTextFieldOptions;
  explicit CustomTextField(Options options, QWidget* parent = nullptr);

  // Runs the validator and shows its message (or the given error text); true when it passes.
  bool validate();
  void setErrorText(std::optional<QString> errorText);

 private:
  void refreshError();

  Options m_options;
  std::optional<QString> m_validatorMessage;
};

namespace kit {

// A text field made from `options` and named `objectName`, the name its screen's code and tests find
// it by.
CustomTextField* textField(const QString& objectName, CustomTextFieldOptions options, QWidget* parent);

// A field's validator that refuses a text of nothing but blanks with `message`.
std::function<std::optional<QString>(const QString&)> requiredText(QString message);

}  // namespace kit

}  // namespace velto
