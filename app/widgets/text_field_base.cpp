/*
 * Builds a text field around one editor, a QLineEdit or a QPlainTextEdit, chosen once in the
 * constructor; the other pointer stays null, and the remaining methods branch on that. Changes in
 * either editor come out as textEdited. An event filter on the editor passes its focus changes to
 * the frame, which picks its outline from the focus and error flags when it paints. showError() is
 * the one place that sets the frame's error flag, the message line and the editor's accessible
 * description, so they stay in step.
 */
#include "widgets/text_field_base.h"

#include "widgets/icon_button.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/kit_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velto {

InputFrame::InputFrame(QWidget* parent) : QFrame(parent) { setObjectName(QStringLiteral("inputFrame")); }

void InputFrame::setFocused(bool focused) {
  m_focused = focused;
  update();
}
void InputFrame::setError(bool error) {
  m_error = error;
  update();
}
void InputFrame::setThickErrorFocus(bool thick) { m_thickErrorFocus = thick; }
void InputFrame::setFill(const QColor& fill) {
  m_fill = fill;
  update();
}

// An error outranks focus: a focused field in error keeps the error colour.
QColor InputFrame::borderColor() const {
  if (m_error) {
    return AppTheme::error;
  }
  return m_focused ? AppTheme::inputBorderFocused : AppTheme::inputBorder;
}

qreal InputFrame::borderWidth() const { return (m_error && m_focused && m_thickErrorFocus) ? 2.0 : 1.0; }

void InputFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal w = borderWidth();
  painter.setPen(QPen(borderColor(), w));
  painter.setBrush(m_fill);
  // The pen is centred on the path, so the box is inset by half its width; a 2 px outline moves in
  // by 1 px and is not clipped at the widget's edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), AppTheme::inputRadius,
                          AppTheme::inputRadius);
}

TextFieldBase::TextFieldBase(const Setup& setup, QWidget* parent)
    : QWidget(parent), m_helper(setup.helperText), m_obscure(setup.isPassword) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = kit::flushColumn(this, 6);
  if (!setup.label.isEmpty()) {
    m_label = new QLabel(setup.label, this);
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    m_label->setFont(AppTheme::font(14, QFont::Medium));
    layout->addWidget(m_label);
  }
  m_frame = new InputFrame(this);
  m_frame->setFill(setup.fillColor);
  auto* row = new QHBoxLayout(m_frame);
  const int vertical = setup.dense ? 8 : 13;
  row->setContentsMargins(14, vertical, setup.isPassword || setup.suffix ? 6 : 14, vertical);
  row->setSpacing(8);
  if (setup.prefix) {
    // The frame becomes the parent of the caller's widget and deletes it along with itself.
    setup.prefix->setParent(m_frame);
    row->addWidget(setup.prefix);
  }
  QWidget* editor = nullptr;
  // A password takes the single-line editor whatever maxLines says, since the echo mode that hides
  // the text belongs to QLineEdit.
  if (setup.maxLines > 1 && !setup.isPassword) {
    m_multi = new QPlainTextEdit(m_frame);
    m_multi->setPlaceholderText(setup.hint);
    m_multi->setReadOnly(setup.readOnly);
    m_multi->setFrameShape(QFrame::NoFrame);
    m_multi->setProperty("role", QStringLiteral("bareField"));
    m_multi->setFixedHeight(m_multi->fontMetrics().lineSpacing() * setup.maxLines + 8);
    m_multi->document()->setDocumentMargin(0);
    m_multi->setTabChangesFocus(true);  // Tab moves on, as from every other field
    connect(m_multi, &QPlainTextEdit::textChanged, this, [this, setup] {
      QString value = m_multi->toPlainText();
      // QPlainTextEdit has no length limit of its own. With a limit of 5, "abcdefg" is set back to
      // "abcde"; that change enters this handler again and emits the shortened text, so the outer
      // call returns without emitting the long one.
      if (setup.maxLength && value.size() > *setup.maxLength) {
        value.truncate(*setup.maxLength);
        m_multi->setPlainText(value);
        return;
      }
      Q_EMIT textEdited(value);
    });
    editor = m_multi;
  } else {
    m_line = new QLineEdit(m_frame);
    m_line->setPlaceholderText(setup.hint);
    m_line->setReadOnly(setup.readOnly);
    m_line->setProperty("role", QStringLiteral("bareField"));
    if (setup.maxLength) {
      m_line->setMaxLength(*setup.maxLength);
    }
    if (setup.keyboardType == TextInputType::number) {
      m_line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    } else if (setup.keyboardType == TextInputType::emailAddress) {
      m_line->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    }
    m_line->setEchoMode(m_obscure ? QLineEdit::Password : QLineEdit::Normal);
    // textChanged also fires for text set by code, so setText() is reported through textEdited
    // just like typing, as with the multi-line editor.
    connect(m_line, &QLineEdit::textChanged, this, &TextFieldBase::textEdited);
    editor = m_line;
  }
  editor->setObjectName(QStringLiteral("editor"));
  editor->setFont(AppTheme::font(14));
  QPalette palette = editor->palette();
  palette.setColor(QPalette::PlaceholderText, setup.hintColor);
  editor->setPalette(palette);
  editor->installEventFilter(this);
  // The visible label names the editor; without one the hint does.
  if (m_label) {
    a11y::labelField(m_label, editor);
  } else if (!setup.hint.isEmpty()) {
    editor->setAccessibleName(setup.hint);
  }
  if (setup.readOnly) {
    a11y::readAsReadOnly(editor);
  }
  row->addWidget(editor, 1);
  // The eye button takes the suffix's place in a password field.
  if (setup.isPassword) {
    // Open eye while the text is hidden, crossed-out eye while it is shown.
    m_visibility = new IconButton(AppIcon::Visibility, AppTheme::mutedText, 20, m_frame);
    m_visibility->setObjectName(QStringLiteral("visibilityButton"));
    connect(m_visibility, &IconButton::clicked, this, &TextFieldBase::toggleObscure);
    row->addWidget(m_visibility);
  } else if (setup.suffix) {
    setup.suffix->setParent(m_frame);
    row->addWidget(setup.suffix);
  }
  layout->addWidget(m_frame);
  m_message = new QLabel(this);
  m_message->setObjectName(QStringLiteral("fieldMessage"));
  m_message->setFont(AppTheme::font(12));
  m_message->setWordWrap(true);
  m_message->setContentsMargins(4, 0, 4, 0);
  layout->addWidget(m_message);
  // Comes last because it needs the frame, the editor and the message label; it puts the helper
  // text in place, or hides the line when there is none.
  showError(std::nullopt);
}

QString TextFieldBase::text() const { return m_line ? m_line->text() : m_multi->toPlainText(); }

void TextFieldBase::setText(const QString& text) {
  // Setting the same text again would emit textEdited for no change and could move the cursor;
  // returning here also stops two-way bindings from echoing.
  if (this->text() == text) {
    return;
  }
  if (m_line) {
    m_line->setText(text);
  } else {
    m_multi->setPlainText(text);
  }
}

void TextFieldBase::toggleObscure() {
  m_obscure = !m_obscure;
  if (m_line) {
    m_line->setEchoMode(m_obscure ? QLineEdit::Password : QLineEdit::Normal);
  }
  // Only the eye button leads here, so it exists whenever this runs.
  m_visibility->setAppIcon(m_obscure ? AppIcon::Visibility : AppIcon::VisibilityOff);
}

void TextFieldBase::showError(std::optional<QString> error) {
  m_shownError = std::move(error);
  // Whether an error is set decides the red outline, not its wording: an empty error string still
  // marks the frame, while the message line below stays hidden.
  m_frame->setError(m_shownError.has_value());
  m_message->setText(m_shownError ? *m_shownError : m_helper);
  // The error (or helper text) under the box is read with the field.
  if (QWidget* editor = m_line ? static_cast<QWidget*>(m_line) : m_multi) {
    editor->setAccessibleDescription(m_message->text());
  }
  AppTheme::setTextColor(m_message, m_shownError ? AppTheme::error : AppTheme::mutedText);
  m_message->setVisible(!m_message->text().isEmpty());
  // Helper text is held to about three lines: with a line spacing of 15 the limit is 47 px. An
  // error may take all the height it needs, so the limit is lifted for it.
  if (!m_helper.isEmpty() && !m_shownError) {
    m_message->setMaximumHeight(m_message->fontMetrics().lineSpacing() * 3 + 2);
  } else {
    m_message->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  adjustSize();
  // The message may have appeared, vanished or changed height, so the parent layout is told to ask
  // for the size again.
  updateGeometry();
}

bool TextFieldBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    m_frame->setFocused(true);
  } else if (event->type() == QEvent::FocusOut) {
    m_frame->setFocused(false);
    Q_EMIT focusLost();
  }
  // The filter only observes: the event goes on to the editor, which still needs it for its own
  // focus handling.
  return QWidget::eventFilter(watched, event);
}

}  // namespace velto
