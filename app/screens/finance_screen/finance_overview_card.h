#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;

namespace velto {

// A small total card of the finance registers: an icon on a square tinted with the accent colour,
// and beside it the title above the value (one line, cut with an ellipsis when it does not fit).
class FinanceOverviewCard : public QWidget {
  Q_OBJECT
 public:
  FinanceOverviewCard(QString title, QString value, QPixmap icon, QColor accent, QWidget* parent = nullptr);

  void setValue(const QString& value);
  QString value() const { return m_value; }
  QString title() const { return m_title; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshValue();

  QString m_title;
  QString m_value;
  QLabel* m_valueLabel = nullptr;
};

}  // namespace velto
