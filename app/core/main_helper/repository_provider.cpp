/*
 * Fills the provider registry with the POS mode service and the repository factories. The service
 * is an existing object passed on by reference, whereas a repository comes from its factory, which
 * looks up the services it needs by type. The bloc factories in turn read these repositories by
 * type.
 */
#include "core/main_helper/repository_provider.h"

#include "core/network/graphql_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/storage_service.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/member_repo/member_repo.h"
#include "repositories/notification_repo/notification_repo.h"
#include "repositories/profile_repo/user_repo.h"

namespace velto {

void appRepoProvider(Providers& providers, const InstanceProvider& instanceProvider) {
  // No factory here: the object already exists, and it has to stay alive for as long as the
  // registry hands it out.
  providers.addValue<PosModeService>(instanceProvider.posModeService);
  // The repositories below are built over the GraphQLService and StorageService that start-up
  // registers in the same registry before this list.
  providers.add<AuthRepo>(
      [](Providers& p) { return std::make_unique<AuthRepo>(p.read<GraphQLService>(), p.read<StorageService>()); });
  providers.add<UserRepo>(
      [](Providers& p) { return std::make_unique<UserRepo>(p.read<GraphQLService>(), p.read<StorageService>()); });
  providers.add<BranchRepo>(
      [](Providers& p) { return std::make_unique<BranchRepo>(p.read<GraphQLService>(), p.read<StorageService>()); });
  providers.add<BillingDeviceRepo>([](Providers& p) {
    return std::make_unique<BillingDeviceRepo>(p.read<GraphQLService>(), p.read<StorageService>());
  });
  // Takes the GraphQL service alone; like NotificationRepo below, it is given no StorageService.
  providers.add<MemberRepo>([](Providers& p) { return std::make_unique<MemberRepo>(p.read<GraphQLService>()); });
  providers.add<NotificationRepo>(
      [](Providers& p) { return std::make_unique<NotificationRepo>(p.read<GraphQLService>()); });
}

}  // namespace velto
