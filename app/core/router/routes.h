#pragma once

#include "core/router/route_state.h"

#include <QString>

#include <functional>
#include <vector>

namespace velto {

enum class RoutePlacement {
  FullWindow,  // covers the whole window, drawer included
  Shell,       // inside the shell layout, beside the navigation drawer
};

// One location of the application. The screen itself is attached by the feature that owns it
// (AppRouter::setScreen); the table fixes the path, the placement and the navigation argument.
struct RouteDefinition {
  QString path;  // matched case-sensitively; ":name" segments match any one segment
  RoutePlacement placement = RoutePlacement::FullWindow;
  QString screen;  // the class of the screen the route shows
  // Checks the navigation argument (and path segments) before the screen is built; throws
  // NavigationArgumentError when the argument is unfit. Record kinds are checked by the screen's
  // factory when it reads them.
  std::function<void(const RouteState&)> checkArgument;
  bool withDrawer = false;      // a full-window route whose page shows the navigation drawer itself
  bool hasExitGuard = false;    // the route asks before its page leaves the stack
  bool hasScopedState = false;  // the route gives its screen state holders of its own
};

// The application's route table: the full-window routes, then the routes inside the shell, each in
// their fixed order. Built once, on first use.
struct AppRouteTable {
  std::vector<RouteDefinition> fullWindow;
  std::vector<RouteDefinition> shell;
};
const AppRouteTable& appRoutes();

// The route whose path matches `location` (a path without query), with the values of its ":name"
// segments; none when no route matches.
const RouteDefinition* matchRoute(const QString& location, QHash<QString, QString>* pathParameters = nullptr);

}  // namespace velto
