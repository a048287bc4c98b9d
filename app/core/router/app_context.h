#pragma once

class QWidget;

namespace velto {

class Navigator;
class Providers;

// What every screen receives in its constructor: the providers it looks its services and state
// holders up in (a route's own scope on routes that have one), the router it navigates with, and
// the widget over which snackbars are shown.
struct AppContext {
  Providers& providers;
  Navigator& router;
  QWidget& snackbarHost;
};

}  // namespace velto
