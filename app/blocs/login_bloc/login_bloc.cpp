#include "blocs/login_bloc/login_bloc.h"

#include "core/utils/error_handler.h"
#include "repositories/auth_repo/auth_repo.h"

#include <QPointer>

namespace velto {

LoginBloc::LoginBloc(AuthRepo& repo, QObject* parent) : Bloc(LoginInitial{}, parent), m_repo(repo) {
  on<LoginButtonPressed>(&LoginBloc::onLoginButtonPressed);
}

QCoro::Task<> LoginBloc::onLoginButtonPressed(LoginButtonPressed event) {
  const AwaitGuard guard = m_awaits.guard();
  emit(LoginLoading{});
  auto logIn = [this, event] { return m_repo.login(event.email, event.password); };
  auto loggedIn = [this](AuthModel auth) { emit(LoginSuccess{std::move(auth)}); };
  auto failed = failureAs<LoginFailure>(kLoginFailed);
  co_await guardedRequest(guard, std::move(logIn), std::move(loggedIn), std::move(failed));
}

}  // namespace velto
