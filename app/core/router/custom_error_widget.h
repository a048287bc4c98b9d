#pragma once

#include <QWidget>

namespace velto {

class AppRouter;

// Shown in place of a screen whose build failed (for example for a missing navigation argument):
// the error in a friendly form and a way back to the order dashboard.
class RouterErrorWidget : public QWidget {
  Q_OBJECT
 public:
  RouterErrorWidget(AppRouter& router, const QString& error, QWidget* parent = nullptr);
};

}  // namespace velto
