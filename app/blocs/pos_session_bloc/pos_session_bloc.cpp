#include "blocs/pos_session_bloc/pos_session_bloc.h"

namespace velto {

PosSessionBloc::PosSessionBloc(QObject* parent) : Bloc(PosSessionInitial{}, parent) {}

}  // namespace velto
