#include "shell/signup_routes.h"

#include "screens/signup/email_verification_screen.h"
#include "screens/signup/reset_password_screens.h"
#include "screens/signup/signup_screen.h"
#include "shell/router/app_router.h"

namespace velto {

void registerSignupRoutes(AppRouter& router) {
  router.setScreen(QStringLiteral("/signup"),
                   [](AppContext& context, const RouteState&) { return std::make_unique<SignupScreen>(context); });
  router.setScreen(QStringLiteral("/email-verification"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<EmailVerificationScreen>(context, state.argument<ArgumentMap>());
  });
}

void registerResetPasswordRoutes(AppRouter& router) {
  router.setScreen(QStringLiteral("/reset-password"), [](AppContext& context, const RouteState&) {
    return std::make_unique<ResetPasswordScreen>(context);
  });
  router.setScreen(QStringLiteral("/reset-password-verify"), [](AppContext& context, const RouteState& state) {
    return std::make_unique<ResetPasswordVerifyScreen>(context, state.argument<ArgumentMap>());
  });
  router.setScreen(QStringLiteral("/enter-new-password"), [](AppContext& context, const RouteState&) {
    return std::make_unique<EnterNewPasswordScreen>(context);
  });
}

}  // namespace velto
