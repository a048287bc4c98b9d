#include "shell/bloc_provider.h"

#include "blocs/auth_bloc/auth_bloc.h"
#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/branch_detail_bloc/branch_detail_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/category_image_bloc/category_image_bloc.h"
#include "blocs/collection_bloc/collection_bloc.h"
#include "blocs/collection_detail_bloc/collection_detail_bloc.h"
#include "blocs/order_bill_bloc/order_bill_bloc.h"
#include "blocs/pos_session_bloc/pos_session_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/profile_bloc/profile_bloc.h"
#include "blocs/property_bloc/property_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "blocs/socket_bloc/socket_bloc.h"
#include "core/network/graphql_service.h"
#include "core/services/pos_mode_service.h"
#include "core/services/socket_service.h"
#include "core/services/storage_service.h"
#include "core/utils/error_handler.h"
#include "repositories/auth_repo/auth_repo.h"
#include "repositories/billing_device_repo/billing_device_repo.h"
#include "repositories/billing_repo/billing_repo.h"
#include "repositories/branch_repo/branch_repo.h"
#include "repositories/category_repo/category_repo.h"
#include "repositories/collection_repo/collection_repo.h"
#include "repositories/member_repo/member_repo.h"
#include "repositories/notification_repo/notification_repo.h"
#include "repositories/product_repo/product_repo.h"
#include "repositories/profile_repo/user_repo.h"
#include "repositories/property_repo/property_repo.h"

namespace velto {

// The list follows the fixed order of the application-wide state holders; a creation function may
// look up only the state holders listed before it. State holders of features that are not part of
// the application yet join it in their places as they arrive.
void appBlocProvider(Providers& providers, const InstanceProvider& record) {
  providers.add<BranchBloc>([](Providers& p) { return std::make_unique<BranchBloc>(p.read<BranchRepo>()); });
  providers.add<BranchDetailBloc>(
      [](Providers& p) { return std::make_unique<BranchDetailBloc>(p.read<BranchRepo>()); });
  providers.add<ProfileBloc>([](Providers& p) { return std::make_unique<ProfileBloc>(p.read<UserRepo>()); });
  providers.add<AuthBloc>(
      [](Providers& p) {
        AuthRepo& authRepo = p.read<AuthRepo>();
        NotificationRepo& notificationRepo = p.read<NotificationRepo>();
        BranchBloc& branchBloc = p.read<BranchBloc>();
        ProfileBloc& profileBloc = p.read<ProfileBloc>();
        BillingDeviceRepo& deviceRepo = p.read<BillingDeviceRepo>();
        return std::make_unique<AuthBloc>(authRepo, notificationRepo, branchBloc, profileBloc, deviceRepo);
      },
      [](AuthBloc& bloc) { bloc.add(AppStarted{}); });
  // The role follows the person signed in and the current branch through the root view's listeners.
  providers.add<RbacBloc>([](Providers& p) { return std::make_unique<RbacBloc>(p.read<MemberRepo>(), RbacService()); });
  providers.add<SocketBloc>([](Providers& p) {
    return std::make_unique<SocketBloc>(
        &p.read<SocketService>(),
        [](std::exception_ptr error, const QString& fallback) { return ErrorHandler::formatError(error, fallback); });
  });
  providers.add<PosSessionBloc>(
      [&graphql = record.graphQLService](Providers& p) {
        AuthRepo& authRepo = p.read<AuthRepo>();
        StorageService& storage = p.read<StorageService>();
        PosModeService& posMode = p.read<PosModeService>();
        return std::make_unique<PosSessionBloc>(authRepo, graphql, posMode, storage);
      },
      [](PosSessionBloc& bloc) { bloc.add(CheckSession{}); });
  // The catalogue's state holders (MainApp makes the product, setup and category holders forget
  // their last branch on sign-out).
  providers.add<ProductBloc>([](Providers& p) { return std::make_unique<ProductBloc>(p.read<ProductRepo>()); });
  providers.add<ProductSetupBloc>(
      [](Providers& p) { return std::make_unique<ProductSetupBloc>(p.read<CategoryRepo>(), p.read<ProductRepo>()); });
  providers.add<CategoryBloc>([](Providers& p) { return std::make_unique<CategoryBloc>(p.read<CategoryRepo>()); });
  providers.add<CategoryImageBloc>(
      [](Providers& p) { return std::make_unique<CategoryImageBloc>(p.read<CategoryRepo>()); });
  providers.add<IconBloc>([](Providers& p) { return std::make_unique<IconBloc>(p.read<CategoryRepo>()); });
  providers.add<CollectionBloc>(
      [](Providers& p) { return std::make_unique<CollectionBloc>(p.read<CollectionRepo>()); });
  providers.add<CollectionDetailBloc>(
      [](Providers& p) { return std::make_unique<CollectionDetailBloc>(p.read<CollectionRepo>()); });
  providers.add<PropertyBloc>([](Providers& p) { return std::make_unique<PropertyBloc>(p.read<PropertyRepo>()); });
  // The bill of the order on screen (the order details ask it).
  providers.add<OrderBillBloc>([](Providers& p) { return std::make_unique<OrderBillBloc>(p.read<BillingRepo>()); });
}

}  // namespace velto
