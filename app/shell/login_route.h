#pragma once

namespace velto {

class AppRouter;

// Attaches LoginScreen to "/login".
void registerLoginRoute(AppRouter& router);

}  // namespace velto
