#pragma once

#include <QAbstractButton>

#include <functional>

namespace velto {

// The compact field that shows the current date range as text and calls its tap handler (screens
// open CustomDateBottomSheet from it). It picks nothing by itself.
class CustomDatePicker : public QAbstractButton {
  Q_OBJECT
 public:
  CustomDatePicker(QString text, std::function<void()> onTap, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {240, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> m_onTap;
};

}  // namespace velto
