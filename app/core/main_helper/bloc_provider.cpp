#include "core/main_helper/bloc_provider.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"

namespace velto {

void appBlocProvider(Providers& providers, const InstanceProvider& instanceProvider) {
  providers.add<AuthBloc>([](Providers&) { return std::make_unique<AuthBloc>(); },
                          [](AuthBloc& bloc) { bloc.add(AppStarted{}); });
  providers.add<PosSessionBloc>([](Providers&) { return std::make_unique<PosSessionBloc>(); },
                                [](PosSessionBloc& bloc) { bloc.add(CheckSession{}); });
}

}  // namespace velto
