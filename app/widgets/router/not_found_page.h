#pragma once

#include <QWidget>

namespace velto {

class AppRouter;

// The router's page for a location that no route serves: an app bar titled "Page Not Found", the
// router's error text and a "Home" button that goes to "/".
class NotFoundPage : public QWidget {
  Q_OBJECT
 public:
  NotFoundPage(AppRouter& router, const QString& error, QWidget* parent = nullptr);
};

}  // namespace velto
