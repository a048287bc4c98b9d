#pragma once

#include "core/utils/await_guard.h"
#include "widgets/text_editing_controller.h"

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;

namespace velto {

class ModalSheet;

// A form field for one Gregorian date. A tap opens the date-picker dialog (today preselected,
// 1 January 2020 to today); a picked date is written as "yyyy-MM-dd" into the controller and passed
// to the change callback. As a form field it reports "Required" while empty.
class AdDatePicker : public QWidget {
  Q_OBJECT
 public:
  AdDatePicker(TextEditingController* controller, QString labelText, std::function<void(QString)> onChanged,
               QWidget* parent = nullptr);

  static QDate firstDate() { return {2020, 1, 1}; }
  // The validator's message for `text`, or nothing.
  static std::optional<QString> validator(const QString& text);
  // Runs the validator and shows its message under the field; true when valid.
  bool validate();
  std::optional<QString> errorText() const { return m_error; }
  TextEditingController* controller() const { return m_controller; }

  // Opens the picker and resumes with the picked date, or nothing when cancelled.
  QCoro::Task<std::optional<QDate>> pickDate();
  // The picker dialog currently open, if any.
  ModalSheet* openDialog() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void refreshDescription();
  QCoro::Task<> tapped();

  QPointer<TextEditingController> m_controller;
  QString m_label;
  std::function<void(QString)> m_onChanged;
  std::optional<QString> m_error;
  QPointer<ModalSheet> m_dialog;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

// The date-picker dialog's body: a month calendar with "Cancel" and "OK".
class DatePickerDialog : public QWidget {
  Q_OBJECT
 public:
  DatePickerDialog(QDate initial, QDate first, QDate last, QWidget* parent = nullptr);
  QCalendarWidget* calendar() const { return m_calendar; }
  QSize sizeHint() const override { return {360, 400}; }

 private:
  QCalendarWidget* m_calendar;
};

}  // namespace velto
