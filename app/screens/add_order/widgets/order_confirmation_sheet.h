#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace velto {

class ModalSheet;
class PrimaryButton;

// The last step before an order is created: the number of items and the total, the reminder
// ("Remind me in" so many minutes, 5 by default) and an optional description. "Confirm" hands the
// two texts exactly as typed to the confirm action and closes the sheet.
class OrderConfirmationSheet : public QWidget {
  Q_OBJECT
 public:
  using ConfirmAction = std::function<void(QString remindMinutes, QString description)>;

  OrderConfirmationSheet(ConfirmAction onConfirm, QWidget* parent = nullptr);

  QLineEdit* remindField() const { return m_remind; }
  QPlainTextEdit* descriptionField() const { return m_description; }
  void confirm();

  // Opens the sheet for `itemCount` items worth `total` over `context`, at most 85 % of the window
  // high. Its "Confirm" and "Cancel" buttons are named order_confirm and order_cancel.
  static ModalSheet* open(QWidget* context, qint64 itemCount, double total, ConfirmAction onConfirm);

 private:
  ConfirmAction m_onConfirm;
  QLineEdit* m_remind;
  QPlainTextEdit* m_description;
  bool m_confirmed = false;
};

}  // namespace velto
