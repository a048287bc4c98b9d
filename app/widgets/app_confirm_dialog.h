#pragma once

#include "themes/app_theme.h"
#include "widgets/app_icons.h"

#include <qcoro/qcorotask.h>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velto {

class PrimaryButton;

// A confirmation: optional icon in a faintly tinted circle, bold centred title, message, optional
// content, and a row with an outlined cancel button and a filled confirm button. At most 400 wide.
class AppConfirmDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 400;

  struct Options {
    QString title;
    QString message;
    QWidget* content = nullptr;  // e.g. an input field; the dialog takes it over
    QString confirmText = QStringLiteral("Confirm");
    QString cancelText = QStringLiteral("Cancel");
    QColor confirmColor = AppTheme::primary;
    std::optional<AppIcon> icon;
    bool isLoading = false;
    bool showCancel = true;
    bool showConfirm = true;
    std::function<void()> onConfirm;  // when not given, confirm closes the dialog with true
    std::function<void()> onCancel;   // when not given, cancel closes the dialog with false
  };

  explicit AppConfirmDialog(Options options, QWidget* parent = nullptr);

  // Shows the dialog over the whole window and resumes with true (confirm), false (cancel) or
  // nothing (dismissed by the barrier or Escape, or closed by a handler without a value).
  static QCoro::Task<std::optional<bool>> show(QWidget* context, Options options);
  // Opens it without waiting; the returned dialog lives until it closes.
  static AppConfirmDialog* open(QWidget* context, Options options);

  void setLoading(bool loading);
  bool isLoading() const { return m_options.isLoading; }

  PrimaryButton* confirmButton() const { return m_confirm; }
  QPushButton* cancelButton() const { return m_cancel; }
  QWidget* buttonRow() const { return m_buttonRow; }

 private:
  void confirmTapped();
  void cancelTapped();

  Options m_options;
  PrimaryButton* m_confirm = nullptr;
  QPushButton* m_cancel = nullptr;
  QWidget* m_buttonRow = nullptr;
};

}  // namespace velto
