#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace velto::billing_ui {

// A row with a title (and an optional subtitle) and an on/off switch on the right. The whole row is
// the control: a click, Space or Enter flips it.
class SwitchRow : public QAbstractButton {
  Q_OBJECT
 public:
  SwitchRow(const QString& title, const QString& subtitle, bool on, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void refreshAccessibleName();

  QString m_title;
  QString m_subtitle;
};

// The page's top bar: a back button and the title.
QWidget* appBar(const QString& title, std::function<void()> onBack, QWidget* parent);
// A section header, its words in capitals.
QLabel* sectionHeader(const QString& title, QWidget* parent);
// A white card with a light border, holding `content`.
QWidget* card(QWidget* content, QWidget* parent);

}  // namespace velto::billing_ui
