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
  try {
    AuthModel auth = co_await m_repo.login(event.email, event.password);
    if (guard) {
      emit(LoginSuccess{std::move(auth)});
    }
  } catch (const std::exception& error) {
    if (guard) {
      emit(LoginFailure{ErrorHandler::formatError(error, kLoginFailed)});
    }
  }
}

}  // namespace velto
