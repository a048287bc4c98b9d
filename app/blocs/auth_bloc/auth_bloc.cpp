#include "blocs/auth_bloc/auth_bloc.h"

namespace velto {

AuthBloc::AuthBloc(QObject* parent) : Bloc(AuthInitial{}, parent) {}

}  // namespace velto
