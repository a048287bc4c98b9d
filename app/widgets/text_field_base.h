#pragma once

#include "themes/app_theme.h"

#include <QFrame>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velto {

class IconButton;

enum class TextInputType { text, emailAddress, number };

// The outlined box of a text field: white (or the given) fill, light grey outline, darker while
// focused, red on error (2 px while focused when asked).
class InputFrame : public QFrame {
  Q_OBJECT
 public:
  explicit InputFrame(QWidget* parent = nullptr);
  void setFocused(bool focused);
  void setError(bool error);
  void setThickErrorFocus(bool thick);
  void setFill(const QColor& fill);
  bool hasError() const { return m_error; }
  QColor borderColor() const;
  qreal borderWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_focused = false;
  bool m_error = false;
  bool m_thickErrorFocus = false;
  QColor m_fill = Qt::white;
};

// What the shared text fields have in common: optional label above, the outlined box with an
// editor, an optional prefix and suffix, a visibility toggle for passwords, and one line under the
// box for the error (red) or the helper text.
class TextFieldBase : public QWidget {
  Q_OBJECT
 public:
  QString text() const;
  void setText(const QString& text);
  QLineEdit* lineEdit() const { return m_line; }
  QPlainTextEdit* textEdit() const { return m_multi; }
  InputFrame* frame() const { return m_frame; }
  QLabel* labelWidget() const { return m_label; }
  QLabel* messageLabel() const { return m_message; }
  IconButton* visibilityButton() const { return m_visibility; }
  bool isObscured() const { return m_obscure; }
  // The error on show under the field, if any.
  std::optional<QString> shownError() const { return m_shownError; }

 Q_SIGNALS:
  void textEdited(const QString& text);
  void focusLost();

 public:
  // How a field is built (the concrete fields fill it from their options).
  struct Setup {
    QString label;
    QString hint;
    bool isPassword = false;
    TextInputType keyboardType = TextInputType::text;
    int maxLines = 1;
    std::optional<int> maxLength;
    bool readOnly = false;
    bool dense = false;
    QColor fillColor = Qt::white;
    QWidget* prefix = nullptr;
    QWidget* suffix = nullptr;
    QString helperText;
    QColor hintColor = AppTheme::hintText;

    // The settings a field's options name alike: label, hint, password, keyboard and lines.
    template <typename FieldOptions>
    static Setup from(const FieldOptions& options) {
      Setup setup;
      setup.label = options.label;
      setup.hint = options.hint;
      setup.isPassword = options.isPassword;
      setup.keyboardType = options.keyboardType;
      setup.maxLines = options.maxLines;
      return setup;
    }
  };

 protected:
  TextFieldBase(const Setup& setup, QWidget* parent);
  void showError(std::optional<QString> error);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void toggleObscure();

  InputFrame* m_frame;
  QLabel* m_label = nullptr;
  QLineEdit* m_line = nullptr;
  QPlainTextEdit* m_multi = nullptr;
  QLabel* m_message;
  IconButton* m_visibility = nullptr;
  QString m_helper;
  bool m_obscure = false;
  std::optional<QString> m_shownError;
};

}  // namespace velto
