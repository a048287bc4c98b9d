/*
 * Registers the factories of the application's blocs in the provider registry. A factory with
 * dependencies reads them from that registry by type, so the repositories have to be registered
 * there too. Some blocs rest on others: AuthBloc is built over BranchBloc and ProfileBloc, and
 * RbacBloc is bound to BranchBloc and AuthBloc.
 */
#include "core/main_helper/bloc_provider.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/member_repo/member_repo.h"
#include "repositories/notification_repo/notification_repo.h"
#include "repositories/profile_repo/user_repo.h"

namespace velto {

void appBlocProvider(Providers& providers, const InstanceProvider& instanceProvider) {
  Q_UNUSED(instanceProvider);
  providers.add<BranchBloc>([](Providers& p) { return std::make_unique<BranchBloc>(p.read<BranchRepo>()); });
  providers.add<ProfileBloc>([](Providers& p) { return std::make_unique<ProfileBloc>(p.read<UserRepo>()); });
  // The second function receives the built bloc and adds its first event, which keeps start-up
  // work out of the factory.
  providers.add<AuthBloc>(
      [](Providers& p) {
        return std::make_unique<AuthBloc>(p.read<AuthRepo>(), p.read<NotificationRepo>(), p.read<BranchBloc>(),
                                          p.read<ProfileBloc>(), p.read<BillingDeviceRepo>());
      },
      [](AuthBloc& bloc) { bloc.add(AppStarted{}); });
  // The role follows the current branch and the signed-in user (cleared on a change of either).
  providers.add<RbacBloc>([](Providers& p) {
    auto bloc = std::make_unique<RbacBloc>(p.read<MemberRepo>(), RbacService());
    // Bound before the return, so the registry receives a bloc that is already tied to the
    // session.
    bindRbacToSession(*bloc, p.read<BranchBloc>(), p.read<AuthBloc>());
    return bloc;
  });
  providers.add<PosSessionBloc>([](Providers&) { return std::make_unique<PosSessionBloc>(); },
                                [](PosSessionBloc& bloc) { bloc.add(CheckSession{}); });
}

}  // namespace velto
