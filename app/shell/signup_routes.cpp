/*
 * Attaches the sign-up and password-reset pages to their paths. The two verification pages are
 * built from the route's ArgumentMap as well as the context, so navigation to them must carry one;
 * the other pages need the context alone.
 */
#include "shell/signup_routes.h"

#include "screens/signup/email_verification_screen.h"
#include "screens/signup/reset_password_screens.h"
#include "screens/signup/signup_screen.h"
#include "shell/router/app_router.h"
#include "shell/screen_routes.h"

namespace velto {

void registerSignupRoutes(AppRouter& router) {
  setContextScreen<SignupScreen>(router, QStringLiteral("/signup"));
  setArgumentScreen<EmailVerificationScreen, ArgumentMap>(router, QStringLiteral("/email-verification"));
}

void registerResetPasswordRoutes(AppRouter& router) {
  setContextScreen<ResetPasswordScreen>(router, QStringLiteral("/reset-password"));
  setArgumentScreen<ResetPasswordVerifyScreen, ArgumentMap>(router, QStringLiteral("/reset-password-verify"));
  setContextScreen<EnterNewPasswordScreen>(router, QStringLiteral("/enter-new-password"));
}

}  // namespace velto
