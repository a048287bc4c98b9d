#pragma once

#include <QWidget>

namespace velto {

// The full-width card shown where an order has no lines: a basket, "No Items yet" and
// "Add items to proceed".
class EmptyItemsPlaceholder : public QWidget {
  Q_OBJECT
 public:
  explicit EmptyItemsPlaceholder(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace velto
