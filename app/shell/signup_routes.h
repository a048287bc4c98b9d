#pragma once

namespace velto {

class AppRouter;

// Attaches the sign-up page to "/signup" and the verification page to "/email-verification".
void registerSignupRoutes(AppRouter& router);
void registerResetPasswordRoutes(AppRouter& router);

}  // namespace velto
