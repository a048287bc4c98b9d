#pragma once

namespace velto {

class AppRouter;

// Attaches every feature's screens, guards and route state holders to the route table, and the
// shell layout to the shell route. Each feature adds its own registration here.
void registerAppScreens(AppRouter& router);

}  // namespace velto
