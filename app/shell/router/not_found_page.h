#pragma once

#include <QWidget>

namespace velto {

class Navigator;

// The router's page for a location that no route serves: an app bar titled "Page Not Found", a
// sentence for the user and a "Home" button that goes to "/". The router's error text (which names
// the location) goes to the developer log only.
class NotFoundPage : public QWidget {
  Q_OBJECT
 public:
  NotFoundPage(Navigator& router, const QString& error, QWidget* parent = nullptr);
};

}  // namespace velto
