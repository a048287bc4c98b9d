#pragma once

#include <QWidget>

namespace velto {

// The widget the application draws everything into; it fills the engine's view.
class RootView : public QWidget {
  Q_OBJECT
 public:
  explicit RootView(QWidget* parent = nullptr);
};

}  // namespace velto
