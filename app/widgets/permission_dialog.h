#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace velto {

// The refusal shown when the signed-in user lacks a permission: "Access Denied" over the current
// window, dismissed by "Understood" or a click outside the card. It changes nothing else.
class PermissionDialog : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Access Denied");
  static inline const QString kMessage = QStringLiteral(
      "You do not have permission to perform this action. Please contact your administrator if you believe this is "
      "a mistake.");
  static inline const QString kButton = QStringLiteral("Understood");

  // Opens the dialog over the window of `context` and returns at once (the dialog deletes itself
  // when closed). The returned pointer is for callers that wait for it to close. Closed, it gives
  // the keyboard back to the control that had it when it opened.
  static PermissionDialog* show(QWidget* context);

  QPushButton* button() const { return m_button; }
  QWidget* card() const { return m_card; }

 Q_SIGNALS:
  void finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  explicit PermissionDialog(QWidget* window);
  void dismiss();

  QWidget* m_card = nullptr;
  QPushButton* m_button = nullptr;
  QPointer<QWidget> m_opener;
};

}  // namespace velto
