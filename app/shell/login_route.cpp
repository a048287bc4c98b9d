/*
 * Registers a factory that builds a login screen for each "/login" request and gives it navigation
 * callbacks, so the screen never handles the navigator itself.
 */
#include "shell/login_route.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "core/bloc/providers.h"
#include "repositories/auth_repo/auth_repo.h"
#include "screens/login/login_screen.h"
#include "shell/router/app_router.h"

namespace velto {

void registerLoginRoute(AppRouter& router) {
  router.setScreen(QStringLiteral("/login"), [](AppContext& context, const RouteState&) -> std::unique_ptr<QWidget> {
    // The callbacks outlive this factory call, so each copies the pointer; the navigator must
    // outlive the screen.
    Navigator* nav = &context.router;
    LoginNavigation navigation{
        [nav](const QString& location) { nav->go(location); },
        [nav](const QString& location) { nav->push(location); },
        [nav] { return nav->canPop(); },
        [nav] { nav->pop(); },
    };
    return std::make_unique<LoginScreen>(context.providers.read<AuthRepo>(), context.providers.read<AuthBloc>(),
                                         std::move(navigation), &context.snackbarHost);
  });
}

}  // namespace velto
