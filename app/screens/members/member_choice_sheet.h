#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPushButton;

namespace velto {

// The body of the members' sheets: one row per option, the chosen rows highlighted with a check
// mark. With `multiple` a row press adds the option at the end of the working choice or takes it
// out (the filters); otherwise it makes that option the one choice (the role sheets).
class MemberChoiceSheet : public QWidget {
  Q_OBJECT
 public:
  MemberChoiceSheet(QStringList options, QStringList chosen, bool multiple, QWidget* parent = nullptr);

  QStringList chosen() const { return m_chosen; }
  QList<QPushButton*> rows() const { return m_rows; }
  void press(const QString& option);
  void clearAll();

  // Opens the sheet titled `title` with "Cancel" and a button labelled `actionLabel`; resumes with
  // the working choice when that button is pressed, else with nothing. The filter sheets also carry
  // "Clear All" beside the close button in their header.
  static QCoro::Task<std::optional<QStringList>> show(QWidget* context, QString title, QStringList options,
                                                      QStringList chosen, bool multiple, QString actionLabel);

 private:
  void sync();

  QStringList m_options;
  QStringList m_chosen;
  bool m_multiple;
  QList<QPushButton*> m_rows;
};

}  // namespace velto
