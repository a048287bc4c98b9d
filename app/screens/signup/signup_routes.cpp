/*
 * Binds "/signup" and "/email-verification" to factories that build a new page on each call.
 */
#include "screens/signup/signup_routes.h"

#include "screens/signup/email_verification_screen.h"
#include "screens/signup/signup_screen.h"
#include "widgets/router/app_router.h"

namespace velto {

void registerSignupRoutes(AppRouter& router) {
  router.setScreen(QStringLiteral("/signup"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<SignupScreen>(context); });
  // Whoever opens this route must pass an ArgumentMap; the page requires "id" and "email" in it.
  router.setScreen(QStringLiteral("/email-verification"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<EmailVerificationScreen>(context, state.argument<ArgumentMap>());
  });
}

}  // namespace velto
